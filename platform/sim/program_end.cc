// The program's end and the run that takes it back, on the host: a long
// jump to the innermost run(). The browser's build, whose WebAssembly has
// no long jump, has its own (wasm/program_end.cc).
#include <setjmp.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/sim/sim.h"
#include "platform/sim/state.h"

using sim::detail::state;

namespace {

// Where the innermost run() takes the program's end back; null outside one.
jmp_buf* run_end = nullptr;

}  // namespace

namespace sim {

int16_t run(const std::function<void()>& body) {
  jmp_buf end;
  jmp_buf* outer = run_end;
  run_end = &end;
  int16_t code = -1;
  if (setjmp(end) == 0) {
    body();
  } else {
    code = state().exit_code;
  }
  run_end = outer;
  return code;
}

void end_process(uint8_t code) {
  state().exit_code = code;
  if (state().host != nullptr) state().host->finish();
  if (run_end != nullptr) longjmp(*run_end, 1);
  fflush(nullptr);
  _exit(code);
}

}  // namespace sim
