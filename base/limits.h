// Buffer sizes and limits that pick chooses itself, named once.
#pragma once

enum {
  TAIL_SIZE = 128,       // command tail: 127 bytes and a NUL
  WORD_SLOTS = 256,      // word list: word 0, up to 254 words, the end mark
  MAX_WORD_COUNT = 255,  // words of one split, word 0 included
  LINE_SIZE = 256,       // one line of a text file: 255 bytes and a NUL
  WORK_SIZE = 256,       // decoded attribute or expanded template and a NUL
  NAME_SIZE = 14,        // program_name and program_key: 13 bytes and a NUL
  MESSAGE_SIZE = 600,    // one formatted message or listing line
  BATCH_NAME_LIMIT = 255,  // bytes of the batch file's name read from memory
  TEMPLATE_LIMIT = 256,  // bytes kept of a label template given by option
};
