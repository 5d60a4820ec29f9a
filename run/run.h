// The program's one path through a run, from the options to the end chosen.
#pragma once

#include <stdint.h>

// Runs pick; returns the exit code of a normal end (every other end leaves
// through exit_program).
int16_t run_program();
