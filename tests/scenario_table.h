// The table of whole-run scenarios, tests/scenarios/*.json, as the C++
// runners read it: the in-process runner (tests/menu_run_test.cc) and the
// pick-sim runner (tests/menu_cli_test.cc). The DOS test host and the
// PC-9800 harness read the same files (tests/scenarios/README.md describes
// every field). Both run every scenario on the simulated machine with the
// pick-sim options that the DOS runner gives pick-sim (pick_sim_options;
// tests/scenario_table_test.cc holds the two to one list), and check its
// expectations; what only the DOS machine has (expect_dos,
// dos_break_before, bare_env) is the DOS runner's alone.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace scenario_table {

struct Scenario {
  std::string name;        // the file's base name
  std::string file;        // its path
  std::string batch;       // the batch file's bytes
  std::string batch_name;  // the name in the batch block
  long at = 0;             // the line that ran pick (from 1); 0: none
  uint32_t position = 0;   // the batch position before the run: after line `at`
  std::string tail;        // pick's raw command tail
  int dos_major = 5;
  std::string keys;  // a key script (pick-sim's --keys)
  bool batch_absent = false;  // no batch file is laid out
  std::string interrupt;      // --interrupt N=DX,...; empty for none
  std::string fault, read_fault;
  long reads_before_fault = 0;
  bool dos330_block = false;  // batch_layout "3.30"
  long long sim_heap = -1;    // --heap; -1 for none
  bool has_stdin = false;     // redirected standard input, these bytes
  std::string stdin_bytes;
  std::vector<std::pair<std::string, std::string>> env;  // pick's whole environment

  // expect: what is not given is not checked.
  bool has_exit_code = false, has_batch_position = false;
  bool has_stdout = false, has_stderr = false, has_continues_with = false;
  int exit_code = 0;
  uint32_t batch_position = 0;
  std::string stdout_text, stderr_text;  // bytes
  std::vector<std::string> console_has;  // bytes
  bool continues = false;        // continues_with is a line, not null (the file ends)
  std::string continues_with;    // the line the interpreter goes on with (bytes)

  std::string error;  // a file this reader cannot take, or an unknown field
};

// Every scenario of tests/scenarios, by name.
std::vector<Scenario> load_all();

// pick-sim's options for the scenario, as the DOS runner gives them, then
// "--" and the batch file's name (run where the file was laid out).
std::vector<std::string> pick_sim_options(const Scenario& s);

}  // namespace scenario_table
