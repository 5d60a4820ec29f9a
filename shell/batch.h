// The command interpreter's batch block: finding it in memory, reading the
// running batch file's name, writing the batch position.
#pragma once

#include <stdint.h>

#include "shell/batch_position.h"

struct FarAddress {
  uint16_t segment;
  uint16_t offset;
};

// Where the batch position lies in the interpreter's memory.
extern FarAddress batch_context;

const int16_t BLOCK_FOUND = 0;
const int16_t BLOCK_WRONG_LAYOUT = 1;
const int16_t BLOCK_NO_BATCH = 2;
const int16_t BLOCK_NO_INTERPRETER = 4;

// A new copy of the running batch file's name; sets batch_context. Ends the
// run with 10 to 13 when the block cannot be found.
char* open_batch_context();

// A result code; for BLOCK_FOUND the block's segment in *segment.
int16_t locate_batch_block(uint16_t* segment);

// The first PSP of the parent chain from start that is its own parent, or 0.
uint16_t find_root_interpreter(uint16_t start);

// The first of count start offsets from start where pattern matches, or
// {0, 0}. Offsets wrap at 64 KiB; the segment stays.
FarAddress find_signature(FarAddress start, uint32_t count,
                          const uint8_t* pattern, uint16_t length);

uint16_t peek_word(uint16_t segment, uint16_t offset);

void set_batch_position(BatchPosition position);
