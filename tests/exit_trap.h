// Runs core code that may end the program, in-process: the simulated
// platform's exit is turned into a jump back here, so a test can look at
// the exit code and the records the run left.
#pragma once

#include <setjmp.h>

#include <functional>

#include "base/program.h"
#include "base/settings.h"
#include "platform/sim/sim.h"

namespace exit_trap {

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

// A fresh machine with no environment, the default settings and the names
// of C:\PICK.EXE: the state a unit test of the core starts from.
inline void boot_core(sim::Machine machine = sim::Machine()) {
  machine.environment_from_process = false;
  sim::boot(machine);
  init_settings();
  derive_program_names("C:\\PICK.EXE");
}

}  // namespace exit_trap
