// The browser's way back from the program's end. WebAssembly here has
// neither a long jump nor exceptions, so the page does it (tools/wasi.js):
// its run calls back into this program through the function table inside a
// JavaScript try, and its end_run throws, which unwinds every frame between
// up to that try, as the host's long jump jumps over them
// (platform/sim/program_end.cc); the page then puts back the shadow stack
// pointer that the unwound frames had moved. Runs nest: the innermost try
// takes the end.
#include <stdio.h>
#include <unistd.h>

#include "platform/sim/sim.h"
#include "platform/sim/state.h"

using sim::detail::state;

extern "C" {

__attribute__((import_module("pick"), import_name("run"))) int pick_run(void (*call)(const void*),
                                                                     const void* body);
__attribute__((import_module("pick"), import_name("end_run"), noreturn)) void pick_end_run();

}

namespace {

int runs = 0;  // run()s under way

void call_body(const void* body) { (*(const std::function<void()>*)body)(); }

}  // namespace

namespace sim {

int16_t run(const std::function<void()>& body) {
  ++runs;
  bool returned = pick_run(call_body, &body) != 0;
  --runs;
  return returned ? -1 : state().exit_code;
}

void end_process(uint8_t code) {
  state().exit_code = code;
  if (state().host != nullptr) state().host->finish();
  if (runs > 0) pick_end_run();
  fflush(nullptr);
  _exit(code);
}

}  // namespace sim
