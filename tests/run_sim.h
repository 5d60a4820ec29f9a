// A harness for tests that run pick-sim as a child process.
//
//   SimRun run;
//   run.args = {"--keys", "Down Enter", batch_file("MENU.BAT", "REM A\nREM B\n"), "-Q"};
//   run.report = true;                 // also --screen via run.screen, --console
//   SimResult r = run_sim(run);
//   EXPECT_EQ(r.status, 0);
//   EXPECT_EQ(json_field(r.report, "batch_position"), "12");
//
// The child runs in temp_dir() (so relative names such as "MENU.BAT" show
// in messages as given) with exactly the environment in SimRun::env, and its
// standard input is a pipe holding SimRun::stdin_bytes (redirected input,
// not a device) unless stdin_terminal asks for a terminal. The files that
// report, console and screen ask for are named by the harness (their options
// go before the others) and come back in SimResult. A run that outlives its
// timeout is killed and reported as timed out.
#pragma once

#include <map>
#include <string>
#include <vector>

struct SimRun {
  std::vector<std::string> args;          // simulator options, BATCHFILE, pick's words
  std::string stdin_bytes;                // standard input as a pipe with these bytes
  bool stdin_terminal = false;            // standard input a terminal (a device) instead
  std::string stdin_file;                 // standard input opened on this file instead
  std::map<std::string, std::string> env; // the child's whole environment
  bool report = false;                    // --report: SimResult::report holds the JSON
  bool console = false;                   // --console: the raw console bytes
  bool screen = false;                    // --screen: the final screen as text
  std::string cwd;                        // working directory; empty for temp_dir()
  int timeout_seconds = 20;
};

struct SimResult {
  int status = -1;  // the exit status; -1 when the child did not exit by itself
  bool timed_out = false;
  std::string out, err;
  std::string report, console, screen;  // the files asked for; empty otherwise
};

// Runs pick-sim with run and waits for it.
SimResult run_sim(const SimRun& run);

// Shorthand: these arguments, standard input an empty pipe, no environment.
SimResult run_sim(const std::vector<std::string>& args, const std::string& stdin_bytes = "");

// The path of pick-sim under test, and of a file in the source tree.
std::string pick_sim_path();
std::string source_path(const std::string& relative);

// A directory of this test process's own, removed when it ends.
std::string temp_dir();

// Writes bytes to name in temp_dir() and returns name (usable as a relative
// path by the child, which runs there). batch_file does the same after
// turning every "\n" into "\r\n", as DOS batch files have it.
std::string temp_file(const std::string& name, const std::string& bytes);
std::string batch_file(const std::string& name, const std::string& text);
std::string crlf(const std::string& text);

// The value of a top-level field of pick-sim's report as JSON text: a
// number, null, a quoted string or an array; empty when it is missing.
std::string json_field(const std::string& report, const std::string& name);

// The file at path as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
