// The host's way back from a run's exit: setjmp and longjmp, standard error
// pointed at /dev/null meanwhile.
#include "pick-sim/caught_run.h"

#include <fcntl.h>
#include <setjmp.h>
#include <stdio.h>
#include <unistd.h>

namespace sim {

namespace {

jmp_buf run_ended;

}  // namespace

bool run_caught(void (*body)()) {
  fflush(stderr);
  int saved = dup(2);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 2);
  bool returned = false;
  if (setjmp(run_ended) == 0) {
    body();
    returned = true;
  }
  fflush(stderr);
  if (saved >= 0) {
    dup2(saved, 2);
    close(saved);
  }
  if (null >= 0) close(null);
  return returned;
}

void end_caught_run() { longjmp(run_ended, 1); }

}  // namespace sim
