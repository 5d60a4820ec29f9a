// The table of whole-run scenarios, tests/scenarios/*.json, as the C++
// runners read it: the in-process runner (screen/menu_run_test.cc) and the
// pick-sim runner (tests/menu_cli_test.cc). The DOS test host and the
// PC-9800 harness read the same files (tests/dos/scenario.py describes
// every field). These runners take the scenarios made only of the fields
// below; the rest (faults, interrupts, redirected input, environments, ...)
// need the DOS runner's machinery and run there and on pick-sim through it.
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

  // expect: what is not given is not checked.
  bool has_exit_code = false, has_batch_position = false;
  bool has_stdout = false, has_stderr = false, has_continues_with = false;
  int exit_code = 0;
  uint32_t batch_position = 0;
  std::string stdout_text, stderr_text;  // bytes
  std::vector<std::string> console_has;  // bytes
  bool continues = false;        // continues_with is a line, not null (the file ends)
  std::string continues_with;    // the line the interpreter goes on with (bytes)

  // Fields this reader does not run; such a scenario is left to the DOS runner.
  std::vector<std::string> unsupported;
  std::string error;  // a file this reader cannot take: the test fails on it
};

// Every scenario of tests/scenarios, by name.
std::vector<Scenario> load_all();

}  // namespace scenario_table
