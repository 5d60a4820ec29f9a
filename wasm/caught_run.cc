// The browser's way back from a run's exit. WebAssembly here has neither a
// long jump nor exceptions, so the page does it (tools/wasi.js): its
// run_caught calls body through the function table inside a JavaScript
// try, and its end_caught_run throws, which unwinds body's frames up to
// that try. The shadow stack pointer that the unwound frames moved is put
// back there too. Standard error is dropped meanwhile.
#include "pick-sim/caught_run.h"

extern "C" {

__attribute__((import_module("pick"), import_name("run_caught"))) int pick_run_caught(void (*body)());
__attribute__((import_module("pick"), import_name("end_caught_run"), noreturn)) void pick_end_caught_run();

}

namespace sim {

bool run_caught(void (*body)()) { return pick_run_caught(body) != 0; }

void end_caught_run() { pick_end_caught_run(); }

}  // namespace sim
