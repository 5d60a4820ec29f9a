// The table of whole-run scenarios, tests/scenarios/*.json (its README.md
// describes every field), and every fact that a runner of them needs: the
// pick-sim options, the DOS test host's control file, the line that runs
// PICK and the batch position after it, the keys as pick's polls get them,
// and the verdict on what a run left. The C++ runners (tests/menu_run_test.cc
// in-process, tests/menu_cli_test.cc through pick-sim) use it directly; the
// Python and JavaScript runners ask pick-scenario (tests/scenario_tool.cc),
// so that no other language reads a scenario or judges a run again.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace scenario_table {

// How a run in DOSBox differs from a plain one (tests/scenarios/README.md).
enum Mode { PLAIN, SPOIL, DOS330 };
extern const char* const MODE_NAMES[3];  // "plain", "spoil", "dos330"

struct Scenario {
  std::string name;        // the file's base name
  std::string file;        // its path
  std::string description;
  std::vector<std::string> fields;  // the names of its fields, as written
  std::string batch;       // the batch file's bytes
  std::string batch_name;  // the name in the batch block
  long at = 0;             // the line that ran pick (from 1); 0: none
  uint32_t position = 0;   // the batch position before the run: after line `at`
  std::string tail;        // pick's raw command tail
  int dos_major = 5, dos_minor = 0;
  std::string keys;  // a key script (pick-sim's --keys)
  bool batch_absent = false;  // no batch file is laid out
  std::string interrupt;      // --interrupt N=DX,...; empty for none
  uint8_t interrupt_number = 0;
  std::vector<uint16_t> interrupt_answers;
  std::string fault, read_fault;
  long reads_before_fault = 0;
  bool dos330_block = false;  // batch_layout "3.30"
  long long sim_heap = -1;    // --heap; -1 for none
  bool has_stdin = false;     // redirected standard input, these bytes
  std::string stdin_bytes;
  std::vector<std::pair<std::string, std::string>> env;  // pick's variables
  bool bare_env = false;      // DOS gives pick only those (no COMSPEC)
  int break_before = 1;       // DOS's Ctrl-Break check state before the run

  // expect: what is not given is not checked.
  bool has_exit_code = false, has_batch_position = false;
  bool has_stdout = false, has_stderr = false, has_continues_with = false;
  int exit_code = 0;
  uint32_t batch_position = 0;
  std::string stdout_text, stderr_text;  // bytes
  std::vector<std::string> console_has;  // bytes
  bool continues = false;        // continues_with is a line, not null (the file ends)
  std::string continues_with;    // the line the interpreter goes on with (bytes)

  // What only one runner reads, as JSON text ("" when not given): expect
  // whole, the DOS runner's expect_dos, the PC-9800 harness's pc98.
  std::string expect_json, expect_dos_json, pc98_json;

  std::string error;  // a file this reader cannot take, or an unknown field
};

// Every scenario of tests/scenarios, by name.
std::vector<Scenario> load_all();
// One scenario file, wherever it lies (its batch relative to its folder).
Scenario load_file(const std::string& path);
// Scenarios given as one JSON object, name -> fields, their batch files
// relative to folder.
std::vector<Scenario> load_text(const std::string& json, const std::string& folder,
                                std::string* error);

// Whether the scenario runs in mode.
bool applies(const Scenario& s, Mode mode);

// pick-sim's options for the scenario in mode, then "--" and the batch
// file's name (run where the file was laid out).
std::vector<std::string> pick_sim_options(const Scenario& s, Mode mode = PLAIN);

// The DOS test host's control file PICK.CTL (tools/dos/host.asm) for
// the scenario in mode; without scripted_keys, the keys come from the
// machine's own keyboard (the PC-9800 harness presses them).
std::string host_control(const Scenario& s, Mode mode, bool scripted_keys = true);

// The codes pick's console polls get, in order, -1 for a poll that finds
// nothing: the test host feeds a key typed after one that ends with ESC
// only once a poll has found the ESC's key complete.
std::vector<int> key_polls(const Scenario& s);

// The BIOS keyboard words that make DOS function 06h give the keys' codes,
// in order (0 then a code is one extended key): what a program that fills
// the BIOS buffer ahead of pick puts there.
std::vector<uint16_t> key_words(const Scenario& s);

// The environment DOS gives pick: NAME=value strings, each ended by a NUL,
// and an empty one.
std::string environment_block(const Scenario& s);

// What a run left, from any machine.
struct RunResult {
  int exit_code = 0;
  bool has_position = true;  // false: the run left no batch position
  uint32_t batch_position = 0;
  std::string out, err, console;
};

// Reads a file of run results, JSON run name -> {"scenario": its name,
// "exit_code", "batch_position" (null for none), "stdout", "stderr",
// "console" (Latin-1 texts)}: each run's name and result, and the name of
// its scenario in the same place of scenarios.
bool read_results(const std::string& path, std::vector<std::pair<std::string, RunResult>>* runs,
                  std::vector<std::string>* scenarios, std::string* error);

// The scenario's expectations that the run does not meet, one line each
// (none: it passed). These hold on every machine; what only DOS has is
// its runner's.
std::vector<std::string> failures(const Scenario& s, const RunResult& run);

}  // namespace scenario_table
