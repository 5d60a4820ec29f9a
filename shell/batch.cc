// Finds the command interpreter's batch block by its parent chain, its
// signature and the block's owner, and writes the batch position there.
#include "shell/batch.h"

#include "base/format.h"
#include "base/limits.h"
#include "base/program.h"
#include "base/text.h"
#include "platform/platform.h"

FarAddress batch_context;

namespace {

// The interpreter's layout per DOS major version.
struct Layout {
  const uint8_t* signature;
  uint16_t signature_length;
  uint16_t variable_distance;  // signature start to the word naming the variable
  uint16_t position_offset;    // in the batch block
  uint16_t name_offset;
};

const uint8_t DOS3_SIGNATURE[] = {0xB4, 0x0D, 0xCD, 0x21};
const uint8_t DOS5_SIGNATURE[] = {0xBB, 0x04, 0x00, 0xB4, 0x48, 0xCD, 0x21};
const Layout DOS3_LAYOUT = {DOS3_SIGNATURE, 4, 7, 1, 25};
const Layout DOS5_LAYOUT = {DOS5_SIGNATURE, 7, 18, 8, 32};
// The interpreters of DOS 3.30 and later 3.x keep more in the block (for
// CALL and the @ prefix): the same signature, the fields further on.
const Layout DOS330_LAYOUT = {DOS3_SIGNATURE, 4, 7, 7, 31};

inline const Layout& layout_for(uint8_t major) { return major < 4 ? DOS3_LAYOUT : DOS5_LAYOUT; }

const uint16_t PSP_PARENT = 0x16, MCB_OWNER = 1, MCB_SIZE = 3;
enum { MAX_PARENT_STEPS = 10 };

// inline: the compiler would keep an unused copy of its own besides.
inline FarAddress far_address(uint16_t segment, uint16_t offset) {
  FarAddress address = {segment, offset};
  return address;
}

// The name at (block, offset), read up to its NUL but never further than a
// DOS path can reach, so a block without a NUL cannot make the read run on.
void read_name(uint16_t block, uint16_t offset, char name[BATCH_NAME_LIMIT + 1]) {
  uint16_t n = 0;
  for (; n < BATCH_NAME_LIMIT; ++n) {
    name[n] = (char)peek_byte(block, (uint16_t)(offset + n));
    if (name[n] == '\0') break;
  }
  name[n] = '\0';
}

// A name that can be a path (no control byte, no 0xFF) of a file that opens.
bool name_opens(const char* name) {
  for (const char* p = name; *p != '\0'; ++p)
    if ((uint8_t)*p < 0x20 || (uint8_t)*p == 0xFF) return false;
  TextFile* file = open_text_file(name);
  if (file == nullptr) return false;
  close_text_file(file);
  return true;
}

// True when position can be the interpreter's: 0, the offset just after a
// line feed of the file, or its end.
inline bool position_fits(const char* name, uint32_t position) {
  if (position == 0) return true;
  TextFile* file = open_text_file(name);
  if (file == nullptr) return false;
  char line[LINE_SIZE];
  bool here = false;  // position is the offset after the last line read
  while (read_text_line(file, line, sizeof line)) {
    int32_t at = tell_text_file(file);
    here = at >= 0 && (uint32_t)at == position;
    // After a line feed it fits; after other text only at the end of the
    // file (a last line without a line feed).
    if (here && line[text_length(line) - 1] == '\n') break;
  }
  if (text_file_failed(file)) unreadable(name);
  close_text_file(file);
  return here;
}

inline uint32_t peek_dword(uint16_t segment, uint16_t offset) {
  uint32_t value = 0;
  for (uint16_t i = 4; i-- > 0;)
    value = value << 8 | peek_byte(segment, (uint16_t)(offset + i));
  return value;
}

}  // namespace

uint16_t peek_word(uint16_t segment, uint16_t offset) {
  return (uint16_t)(peek_byte(segment, offset) |
                    peek_byte(segment, (uint16_t)(offset + 1)) << 8);
}

uint16_t find_root_interpreter(uint16_t start) {
  uint16_t p = start;
  for (int16_t steps = 0;;) {
    uint16_t parent = peek_word(p, PSP_PARENT);
    if (parent == p) return p;
    if (++steps > MAX_PARENT_STEPS) return 0;
    p = parent;
  }
}

FarAddress find_signature(FarAddress start, uint32_t count, const uint8_t* pattern,
                          uint16_t length) {
  // Counted in 16 bits: FFFFh starts, then the 64 Ki-th when there are that
  // many (past it the offsets come round to the same bytes again).
  uint16_t offset = start.offset;
  uint16_t left = count > 0xFFFF ? (uint16_t)0xFFFF : (uint16_t)count;
  for (;;) {
    if (left == 0) {
      if (count <= 0xFFFF) return far_address(0, 0);
      count = 0;
      left = 1;
    }
    // The rest of the pattern is compared only where its first byte is.
    uint16_t skipped = length == 0 ? 0 : bytes_before(start.segment, offset, left, pattern[0]);
    offset = (uint16_t)(offset + skipped);
    left = (uint16_t)(left - skipped);
    if (left == 0) continue;
    uint16_t i = 0;
    while (i < length && peek_byte(start.segment, (uint16_t)(offset + i)) == pattern[i]) ++i;
    if (i == length) return far_address(start.segment, offset);
    ++offset;
    --left;
  }
}

int16_t locate_batch_block(uint16_t* segment) {
  const Layout& layout = layout_for(dos_major_version());
  uint16_t p = find_root_interpreter(own_psp_segment());
  if (p == 0) return BLOCK_NO_INTERPRETER;
  uint32_t size = (uint32_t)peek_word((uint16_t)(p - 1), MCB_SIZE) * 16;
  FarAddress m = find_signature(far_address(p, 0), size, layout.signature,
                                layout.signature_length);
  if (m.segment == 0 && m.offset == 0) return BLOCK_WRONG_LAYOUT;
  uint16_t variable = peek_word(p, (uint16_t)(m.offset + layout.variable_distance));
  uint16_t block = peek_word(p, variable);
  if (block == 0) return BLOCK_NO_BATCH;
  uint8_t type = peek_byte((uint16_t)(block - 1), 0);
  if (type != 'M' && type != 'Z') return BLOCK_WRONG_LAYOUT;
  if (peek_word((uint16_t)(block - 1), MCB_OWNER) != p) return BLOCK_WRONG_LAYOUT;
  *segment = block;
  return BLOCK_FOUND;
}

char* open_batch_context() {
  uint8_t major = dos_major_version();
  if (major != 3 && major != 5)
    fatal_always("%s: require MS-DOS version 3.xx or 5.x ", NULL, 10);
  uint16_t block = 0;
  switch (locate_batch_block(&block)) {
    case BLOCK_NO_INTERPRETER: fatal_always("%s: can't found COMMAND.COM\n", NULL, 13);
    case BLOCK_NO_BATCH:
      fatal_always("%s: \x83\x6f\x83\x62\x83\x60\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc"
                   "\x92\x86\x82\xc5\x8e\x67\x97\x70\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\n",
                   NULL, 12);
    case BLOCK_WRONG_LAYOUT:
      fatal_always("%s: COMMAND.COM \x82\xcc\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x82\xaa"
                   "\x88\xe1\x82\xa2\x82\xdc\x82\xb7\n",
                   NULL, 11);
    default: break;
  }
  const Layout& layout = layout_for(major);
  batch_context = far_address(block, layout.position_offset);
  char name[BATCH_NAME_LIMIT + 1];
  read_name(block, layout.name_offset, name);
  // The block of a DOS 3.30 interpreter holds parameters where the older
  // one holds the name. Its own layout is taken only when its name opens
  // and its position is one the interpreter can hold in that file. A
  // parameter word there (FFFFh, or an offset in the block, below 100h)
  // reads as a name of one byte at most, and a file of that name may
  // well open; a batch file's name is longer (it ends in .BAT).
  if (&layout == &DOS3_LAYOUT && (name[0] == '\0' || name[1] == '\0' || !name_opens(name))) {
    char other[BATCH_NAME_LIMIT + 1];
    read_name(block, DOS330_LAYOUT.name_offset, other);
    if (name_opens(other) &&
        position_fits(other, peek_dword(block, DOS330_LAYOUT.position_offset))) {
      batch_context = far_address(block, DOS330_LAYOUT.position_offset);
      return copy_text(other);
    }
  }
  return copy_text(name);
}

void set_batch_position(BatchPosition position) {
  poke_dword(batch_context.segment, batch_context.offset, position);
}
