// Fuzz target: the batch block search, open_batch_context and
// set_batch_position run as a run does on a simulated machine's memory.
//
// Written images: the memory is cleared and written from pieces whose
// outcome follows from how they were made: the parent chain (up to twelve
// steps, a loop, a root at segment 0), the interpreter's block (its size
// from nothing to all 64 KiB), signatures of the version and of the other
// version at chosen starts (the first, the last ones, one reaching past
// the block, one just outside it), the batch segment variable (0 or a
// block), the block's memory control block (type, owner), and the names
// and positions of both DOS 3 layouts and the DOS 5 one. The result must
// be that outcome: the exit code and message, or the block, its position
// offset and the name.
//
// Patched images: the machine as booted (DOS version and fault from the
// input), with parts of its memory overwritten (the PSP chain, the memory
// control blocks, the signature area, the batch segment variable, anywhere
// else). An accepted block must be justified by the image: its owner the
// root of pick's chain within ten steps, the version's signature in the
// root's block leading to it, its name and position where a layout of the
// version puts them; a chain without a root must give exit code 13.
//
// Both: nothing in the image changed but the four bytes of the batch
// position, and those only when the block was accepted, holding the value
// written. The machine's own layouts and their faults run once at start.
//
// Input: a byte for the DOS version, a byte for the machine's fault (its
// value modulo 8; bit 3 asks for the DOS 3.30 block, bit 4 names a batch
// file that exists, bit 5 puts the low 5 bits of the position to write in
// the block before the run, bit 6 asks for a written image), four bytes of
// the position to write, then the pieces, or patches: a region byte, an
// offset word, a length byte and that many bytes.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/program.h"
#include "base/settings.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "shell/batch.h"
#include "tests/fuzz/support.h"

namespace {

enum : uint32_t { MEMORY_MASK = 0xFFFFF };

const std::vector<uint8_t>* image;

uint32_t linear(uint16_t segment, uint16_t offset) {
  return ((uint32_t)segment * 16 + offset) & MEMORY_MASK;
}
uint8_t byte_at(uint16_t segment, uint16_t offset) { return (*image)[linear(segment, offset)]; }
uint16_t word_at(uint16_t segment, uint16_t offset) {
  return (uint16_t)(byte_at(segment, offset) | byte_at(segment, (uint16_t)(offset + 1)) << 8);
}

// A small batch file that exists, of the machine's own: line ends at 10, 16
// and 23.
const char EXISTING_NAME[] = "C:\\BATCH\\MENU.BAT";
const char EXISTING_TEXT[] = "ECHO OFF\r\nPICK\r\nREM A\r\n";

// A machine that holds the existing batch file.
sim::Machine machine_with_file() {
  sim::Machine machine;
  machine.files[EXISTING_NAME] = EXISTING_TEXT;
  return machine;
}

// The file's bytes when name is a usable path of a file that opens (as the
// simulated platform opens it: the machine's own file, or a host file that
// is no directory), or false.
bool read_named(const std::string& name, std::string* bytes) {
  for (char c : name)
    if ((uint8_t)c < 0x20 || (uint8_t)c == 0xFF) return false;
  if (name == EXISTING_NAME) {
    *bytes = EXISTING_TEXT;
    return true;
  }
  int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  char buffer[4096];
  ssize_t n;
  while (ok && (n = read(fd, buffer, sizeof buffer)) > 0) bytes->append(buffer, (size_t)n);
  close(fd);
  return ok;
}

// An outcome: the exit code (-1: found), or the block, its position
// offset and the name.
struct Expected {
  int code;
  uint16_t segment;
  uint16_t position_offset;
  std::string name;
};

struct Layout {
  std::vector<uint8_t> signature;
  uint16_t distance, position_offset, name_offset;
};
const Layout DOS3 = {{0xB4, 0x0D, 0xCD, 0x21}, 7, 1, 25};
const Layout DOS5 = {{0xBB, 0x04, 0x00, 0xB4, 0x48, 0xCD, 0x21}, 18, 8, 32};
// The DOS 3.30 block: the same signature, its position and name further on.
const uint16_t DOS330_POSITION = 7, DOS330_NAME = 31;

// The name at (segment, offset) as the search reads it: up to its NUL,
// never more than 255 bytes.
std::string name_at(uint16_t segment, uint16_t offset) {
  std::string name;
  for (uint16_t n = 0; n < 255; ++n) {
    char c = (char)byte_at(segment, (uint16_t)(offset + n));
    if (c == '\0') break;
    name += c;
  }
  return name;
}

// What holds of any result: an accepted block is owned by a program that
// is its own parent, found from pick within ten steps, whose block holds
// the signature of the version with the words leading to this block; the
// position offset and the name are those of one of the version's layouts,
// the DOS 3.30 one only when the older name opens no file and the newer
// one does. A refusal's code agrees with what the image shows.
void check_properties(int code, int version, const Expected& got) {
  if (version != 3 && version != 5) {
    FUZZ_CHECK(code == 10);
    return;
  }
  FUZZ_CHECK(code == -1 || code == 11 || code == 12 || code == 13);
  // The root of the chain, within ten steps.
  uint16_t p = own_psp_segment();
  bool rooted = false;
  for (int steps = 0; steps <= 10; ++steps) {
    uint16_t parent = word_at(p, 0x16);
    if (parent == p) {
      rooted = p != 0;
      break;
    }
    p = parent;
  }
  FUZZ_CHECK(rooted == (code != 13));
  if (code != -1) return;
  const Layout& layout = version == 3 ? DOS3 : DOS5;
  uint16_t block = got.segment;
  uint8_t type = byte_at((uint16_t)(block - 1), 0);
  FUZZ_CHECK(type == 'M' || type == 'Z');
  FUZZ_CHECK(word_at((uint16_t)(block - 1), 1) == p);
  uint32_t size = (uint32_t)word_at((uint16_t)(p - 1), 3) * 16;
  bool linked = false;
  for (uint32_t k = 0; k < size && k < 0x10000 && !linked; ++k) {
    bool match = true;
    for (size_t i = 0; i < layout.signature.size() && match; ++i)
      match = byte_at(p, (uint16_t)(k + i)) == layout.signature[i];
    linked = match && word_at(p, word_at(p, (uint16_t)(k + layout.distance))) == block;
  }
  FUZZ_CHECK(linked);
  std::string ignored;
  if (got.position_offset == layout.position_offset) {
    FUZZ_CHECK(got.name == name_at(block, layout.name_offset));
  } else {
    FUZZ_CHECK(version == 3 && got.position_offset == DOS330_POSITION);
    FUZZ_CHECK(got.name == name_at(block, DOS330_NAME));
    FUZZ_CHECK(!read_named(name_at(block, layout.name_offset), &ignored));
    FUZZ_CHECK(read_named(got.name, &ignored));
  }
}

// A memory image written from pieces: the parent chain, the interpreter's
// block with signatures, the batch segment variable, the batch block with
// its owner, position and name; the outcome follows from how it was made.
// Only the signatures hold a byte 0xCD, so no other bytes can make one.
class Image {
 public:
  explicit Image(std::vector<uint8_t>* memory) : memory_(memory), written_(memory->size(), false) {
    memory_->assign(memory_->size(), 0);
  }
  uint32_t at(uint16_t segment, uint16_t offset) const { return linear(segment, offset); }
  bool free(uint16_t segment, uint16_t offset, uint16_t length) const {
    for (uint16_t i = 0; i < length; ++i)
      if (written_[at(segment, (uint16_t)(offset + i))]) return false;
    return true;
  }
  void put(uint16_t segment, uint16_t offset, uint8_t b) {
    uint32_t a = at(segment, offset);
    (*memory_)[a] = b;
    written_[a] = true;
  }
  void put_word(uint16_t segment, uint16_t offset, uint16_t w) {
    put(segment, offset, (uint8_t)w);
    put(segment, (uint16_t)(offset + 1), (uint8_t)(w >> 8));
  }
  void put_text(uint16_t segment, uint16_t offset, const std::string& text, bool nul) {
    for (size_t i = 0; i < text.size(); ++i) put(segment, (uint16_t)(offset + i), (uint8_t)text[i]);
    if (nul) put(segment, (uint16_t)(offset + text.size()), 0);
  }

 private:
  std::vector<uint8_t>* memory_;
  std::vector<bool> written_;
};

Expected write_image(fuzz::Input& in, int version, std::vector<uint8_t>* memory) {
  Image image(memory);
  const Layout& layout = version == 3 ? DOS3 : DOS5;
  const Layout& other = version == 3 ? DOS5 : DOS3;
  if (version != 3 && version != 5) return {10, 0, 0, ""};
  int code = -1;

  // The chain: pick, then hops - 1 programs between, then the interpreter.
  uint16_t own = own_psp_segment();
  uint8_t chain = in.byte();
  int hops = chain % 13;
  static const uint16_t interpreters[] = {0x0800, 0x2000, 0x0800, 0x2000,
                                          0x0800, 0x2000, 0x0800, 0x0000};
  uint16_t p = hops == 0 ? own : interpreters[(chain >> 3) % 8];
  bool loop = hops > 0 && (chain & 0xC0) == 0xC0;  // no program is its own parent
  uint16_t at = own;
  for (int i = 1; i < (loop ? std::max(hops, 2) : hops); ++i) {
    uint16_t between = (uint16_t)(0x0A00 + 0x10 * i);
    image.put_word(at, 0x16, between);
    at = between;
  }
  if (loop) {
    image.put_word(at, 0x16, own);
    code = 13;
  } else {
    if (hops > 0) image.put_word(at, 0x16, p);
    image.put_word(p, 0x16, p);
    if (hops > 10 || p == 0) code = 13;
  }

  // The interpreter's block and the variable.
  static const uint16_t sizes[] = {0, 1, 0x10, 0x100, 0x100, 0x1000, 0xFFFF};
  uint16_t paragraphs = sizes[in.byte() % 7];
  uint32_t starts = std::min<uint32_t>((uint32_t)paragraphs * 16, 0x10000);
  if (p != 0) {
    image.put((uint16_t)(p - 1), 0, 'M');
    image.put_word((uint16_t)(p - 1), 1, p);
    image.put_word((uint16_t)(p - 1), 3, paragraphs);
  }
  static const uint16_t variables[] = {0x0462, 0x0100, 0xFFFF};
  static const uint16_t blocks[] = {0x4001, 0x5000, 0x4001, 0x5000,
                                    0x4001, 0x5000, 0x4001, 0x0000};
  uint8_t v = in.byte();
  uint16_t variable = variables[v % 3];
  uint16_t block = blocks[(v >> 2) % 8];
  if (p != 0) image.put_word(p, variable, block);
  // A second variable that holds 0, named by the copies that do not count.
  const uint16_t empty_variable = 0x0600;
  if (p != 0) image.put_word(p, empty_variable, 0);

  // Signatures: of the version, at chosen starts (the lowest counts), and
  // of the other version, which never counts.
  int32_t first = -1;
  for (uint8_t n = in.byte() % 4; n > 0; --n) {
    uint8_t k = in.byte();
    bool own_kind = k & 1;
    const Layout& l = own_kind ? layout : other;
    uint16_t length = (uint16_t)(l.distance + 2);
    uint32_t start;
    switch ((k >> 1) % 6) {
      case 0: start = 0x30; break;
      case 1: start = starts > l.signature.size() ? starts - l.signature.size() : 0x40; break;
      case 2: start = starts > 0 ? starts - 1 : 0x50; break;  // reads past the block
      case 3: start = starts; break;                          // just outside
      case 4: start = 0x200 + in.byte() * 8; break;
      default: start = 0x800 + in.word() % 0x7000; break;
    }
    if (start > 0xFF00 || p == 0 || !image.free(p, (uint16_t)start, length)) continue;
    for (size_t i = 0; i < l.signature.size(); ++i)
      image.put(p, (uint16_t)(start + i), l.signature[i]);
    // The copies that must not be taken (the other version's, one start
    // past the block) lead to the block too, so taking one shows.
    bool counts = own_kind && start < starts;
    bool lowest = counts && (first < 0 || (int32_t)start < first);
    image.put_word(p, (uint16_t)(start + l.distance), !counts || lowest ? variable : empty_variable);
    if (lowest) {
      // A copy found before holds the empty variable now instead.
      if (first >= 0) image.put_word(p, (uint16_t)(first + l.distance), empty_variable);
      first = (int32_t)start;
    }
  }
  if (code == -1 && first < 0) code = 11;
  if (code == -1 && block == 0) code = 12;

  // The batch block.
  uint8_t b = in.byte();
  if (block != 0) {
    static const char types[] = {'M', 'Z', 'M', 'Z', 'M', 'Z', 'M', 'X'};
    char type = types[b % 8];
    uint16_t owner = (b & 0x38) == 0x38 ? (uint16_t)0x0A10 : p;
    image.put((uint16_t)(block - 1), 0, (uint8_t)type);
    image.put_word((uint16_t)(block - 1), 1, owner);
    image.put_word((uint16_t)(block - 1), 3, 0x20);
    if (code == -1 && (type == 'X' || owner != p)) code = 11;
  }
  if (code != -1) return {code, 0, 0, ""};

  // Names and positions.
  static const char* const names[] = {"", "C:\\MENU.BAT", "/tmp", "A\x01\x42", "M.BAT", ""};
  uint8_t k = in.byte();
  std::string existing = EXISTING_NAME;
  auto name_of = [&](uint8_t choice, bool short_only) {
    if (choice % 4 == 0) return existing;
    return std::string(names[short_only ? 2 + choice % 3 : choice % 6]);
  };
  Expected e{-1, block, layout.position_offset, ""};
  if (version == 5) {
    if (k % 5 == 4) {
      // No NUL within reach: the first 255 bytes.
      image.put_text(block, layout.name_offset, std::string(300, 'N'), false);
      e.name = std::string(255, 'N');
    } else {
      e.name = name_of(k, false);
      image.put_text(block, layout.name_offset, e.name, true);
    }
    return e;
  }
  // DOS 3: the older name; when it opens nothing, the newer name and
  // position decide.
  std::string older = name_of(k, true);
  image.put_text(block, layout.name_offset, older, true);
  e.name = older;
  if (older == existing) return e;
  uint8_t n = in.byte();
  std::string newer = n & 1 ? existing : name_of(n >> 1, false);
  static const uint32_t positions[] = {0, 10, 16, 23, 15, 24, 5, 0x10000 + 10, 1000, 0xFFFFFFFF};
  uint32_t position = positions[in.byte() % 10];
  image.put_text(block, DOS330_NAME, newer, true);
  for (int i = 0; i < 4; ++i) image.put(block, (uint16_t)(DOS330_POSITION + i), (uint8_t)(position >> (8 * i)));
  bool fits = position == 0 || position == 10 || position == 16 || position == 23;
  if (newer == existing && fits) {
    e.position_offset = DOS330_POSITION;
    e.name = newer;
  }
  return e;
}

std::string message_for(int code) {
  std::string name = program_name;
  switch (code) {
    case 10: return name + ": require MS-DOS version 3.xx or 5.x ";
    case 11:
      return name + ": COMMAND.COM \x82\xcc\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x82\xaa"
                    "\x88\xe1\x82\xa2\x82\xdc\x82\xb7\r\n";
    case 12:
      return name + ": \x83\x6f\x83\x62\x83\x60\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc"
                    "\x92\x86\x82\xc5\x8e\x67\x97\x70\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\r\n";
    case 13: return name + ": can't found COMMAND.COM\r\n";
  }
  return "";
}

// Where the patches of each region start: pick's MCB and PSP, the parent's,
// the interpreter's, its signature, its batch segment variable, the batch
// block's MCB; the last two reach any paragraph.
const uint32_t REGION_BASES[] = {0x09320, 0x09210, 0x07FF0, 0x08C31, 0x08462, 0x09000};

void apply_patches(fuzz::Input& in) {
  std::vector<uint8_t>& memory = sim::memory();
  while (!in.empty()) {
    uint8_t region = in.byte() % 8;
    uint16_t offset = in.word();
    uint8_t length = in.byte() % 32;
    std::string bytes = in.bytes(length);
    uint32_t at = region < 6 ? REGION_BASES[region] + offset % 1024 - 64
                             : (uint32_t)offset * 16 + (region == 7 ? 8 : 0);
    for (size_t i = 0; i < bytes.size(); ++i)
      memory[(at + i) & MEMORY_MASK] = (uint8_t)bytes[i];
  }
}

// The machine's layouts as booted, worked out by hand: each fault's exit
// code, and the position 0x123 written as 23 01 00 00 at offset 1 of the
// block on DOS 3 (7 in the DOS 3.30 block) and 8 on DOS 5.
void check_examples() {
  struct Example {
    int version;
    sim::Fault fault;
    bool dos330;
    int code;
    uint16_t offset;
  };
  static const Example examples[] = {
      {3, sim::Fault::none, false, -1, 1},          {5, sim::Fault::none, false, -1, 8},
      {3, sim::Fault::none, true, -1, 7},           {5, sim::Fault::z_block, false, -1, 8},
      {4, sim::Fault::none, false, 10, 0},          {6, sim::Fault::none, false, 10, 0},
      {5, sim::Fault::no_interpreter, false, 13, 0}, {3, sim::Fault::no_signature, false, 11, 0},
      {5, sim::Fault::no_batch, false, 12, 0},      {3, sim::Fault::foreign_owner, false, 11, 0},
  };
  for (const Example& e : examples) {
    sim::Machine machine = machine_with_file();
    machine.dos_version = e.version;
    machine.fault = e.fault;
    machine.dos330_block = e.dos330;
    machine.batch_name = EXISTING_NAME;
    sim::boot(machine);
    init_settings();
    derive_program_names(program_path());
    char* name = nullptr;
    int code = sim::run([&] {
      name = open_batch_context();
      set_batch_position(0x123);
    });
    FUZZ_CHECK(code == e.code);
    if (code == -1) {
      FUZZ_CHECK(name != nullptr && std::string(name) == EXISTING_NAME);
      uint32_t at = sim::batch_block_address() + e.offset;
      const std::vector<uint8_t>& memory = sim::memory();
      FUZZ_CHECK(memory[at] == 0x23 && memory[at + 1] == 0x01 && memory[at + 2] == 0 &&
                 memory[at + 3] == 0);
    } else {
      FUZZ_CHECK(sim::stderr_bytes() == message_for(code));
    }
    fuzz::clean_up();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  check_examples();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int versions[] = {3, 5, 3, 5, 2, 4, 6, 7};
  static const sim::Fault faults[] = {sim::Fault::none,          sim::Fault::no_interpreter,
                                      sim::Fault::no_signature,  sim::Fault::no_batch,
                                      sim::Fault::foreign_owner, sim::Fault::z_block};
  fuzz::Input in(data, size);
  sim::Machine machine = machine_with_file();
  machine.dos_version = versions[in.byte() % 8];
  uint8_t fault = in.byte();
  machine.fault = faults[(fault & 7) % 6];
  machine.dos330_block = (fault & 8) != 0;
  machine.batch_name = (fault & 16) != 0 ? EXISTING_NAME : "C:\\MENU.BAT";
  uint32_t position = in.dword();
  if ((fault & 32) != 0) machine.batch_position = position & 31;
  sim::boot(machine);
  init_settings();
  derive_program_names(program_path());
  bool written = (fault & 0x40) != 0;
  Expected expected{-1, 0, 0, ""};
  if (written) {
    expected = write_image(in, machine.dos_version, &sim::memory());
  } else {
    apply_patches(in);
  }

  const std::vector<uint8_t> before = sim::memory();
  image = &before;
  char* name = nullptr;
  int code = sim::run([&] {
    name = open_batch_context();
    set_batch_position(position);
  });

  if (code == -1) {
    Expected got{-1, batch_context.segment, batch_context.offset, name};
    if (written) {
      FUZZ_CHECK(expected.code == -1 && got.segment == expected.segment);
      FUZZ_CHECK(got.position_offset == expected.position_offset && got.name == expected.name);
    }
    check_properties(code, machine.dos_version, got);
  } else {
    FUZZ_CHECK(!written || code == expected.code);
    check_properties(code, machine.dos_version, Expected{code, 0, 0, ""});
  }
  const std::vector<uint8_t>& after = sim::memory();
  if (code != -1) {
    FUZZ_CHECK(sim::stderr_bytes() == message_for(code));
    FUZZ_CHECK(sim::memory_writes().empty());
    FUZZ_CHECK(after == before);
  } else {
    FUZZ_CHECK(sim::stderr_bytes().empty());
    FUZZ_CHECK(sim::memory_writes().size() == 1);
    // Only the four bytes of the position, little-endian.
    uint32_t places[4];
    for (int i = 0; i < 4; ++i)
      places[i] = linear(batch_context.segment, (uint16_t)(batch_context.offset + i));
    std::vector<uint8_t> expected_after = before;
    for (int i = 0; i < 4; ++i) expected_after[places[i]] = (uint8_t)(position >> (8 * i));
    FUZZ_CHECK(after == expected_after);
  }
  fuzz::clean_up();
  return 0;
}
