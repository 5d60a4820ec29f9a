// The batch position, where the command interpreter goes on reading the
// batch file: apart from shell/batch.h, so that the menu's records can hold
// one without seeing how the interpreter's memory is searched.
#pragma once

#include <stdint.h>

typedef uint32_t BatchPosition;  // byte offset in the batch file as stored
