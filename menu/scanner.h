// The batch title scanner: reads the running batch file once and builds the
// page ring from its page-title lines, entry lines and option lines.
#pragma once

#include <stdint.h>

// 1 when at least one entry line was found, else 0 (the ring is then empty).
// Ends the run with 253 when the file cannot be opened, 252 when a position
// cannot be told, 1 on an option error in an option line.
int16_t scan_batch_file(const char* name);
