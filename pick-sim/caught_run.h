// A run of pick's program inside this process that ends as the program
// ends: the check runs the core to its exit and then reads what it left.
// Each build has its own way back from the exit (one header, the
// implementation chosen by the build): a long jump on the host
// (caught_run.cc), an unwinding through the JavaScript caller in the
// browser, where WebAssembly has no long jump (wasm/caught_run.cc).
#pragma once

namespace sim {

// Runs body with the process's standard error silenced, so that the
// simulator's own words ("keys ran out") stay off what the caller writes.
// True when body returned, false when it ended through end_caught_run.
// Nothing with a destructor may be alive in body's frames when it ends so.
bool run_caught(void (*body)());

// Ends the innermost run_caught's body; call it only from inside one.
[[noreturn]] void end_caught_run();

}  // namespace sim
