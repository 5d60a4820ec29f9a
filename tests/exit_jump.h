// Runs core code that may end the program, in-process, for the fuzz targets
// and the benchmarks, which run thousands of bodies a second: the simulated
// platform's exit becomes a jump back here. The jump skips every frame
// between, so a body must hold no object with a destructor (a plain call of
// the core, nothing of GoogleTest); the unit tests use the child process of
// tests/exit_trap.h instead.
#pragma once

#include <setjmp.h>

#include <functional>

#include "platform/sim/sim.h"

namespace exit_jump {

inline jmp_buf& landing() {
  static jmp_buf where;
  return where;
}
inline int& last_code() {
  static int code;
  return code;
}

// The exit code the body ended with, or -1 when it returned normally.
inline int run(const std::function<void()>& body) {
  sim::exit_hook = [](uint8_t code) {
    last_code() = code;
    longjmp(landing(), 1);
  };
  int result = -1;
  if (setjmp(landing()) == 0) {
    body();
  } else {
    result = last_code();
  }
  sim::exit_hook = nullptr;
  return result;
}

}  // namespace exit_jump
