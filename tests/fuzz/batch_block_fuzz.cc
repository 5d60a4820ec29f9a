// Fuzz target: the batch block search over arbitrary memory images. A
// simulated machine is booted (DOS version and fault from the input), parts
// of its memory are overwritten from the input (the PSP chain, the memory
// control blocks, the signature area, the batch segment variable, anywhere
// else), and open_batch_context and set_batch_position run as a run does.
//
// Checked: the result agrees with the search rules written out plainly
// here (exit code and message, or the block, its position offset and the
// name); nothing in the image changed but the four bytes of the batch
// position, and those only when the block was accepted, holding the value
// written.
//
// Input: a byte for the DOS version, a byte for the machine's fault (its
// value modulo 8; bit 3 asks for the DOS 3.30 block, bit 4 names a batch
// file that exists, bit 5 puts the low 5 bits of the position to write in
// the block before the run), four bytes of the position to write, then
// patches: a region byte, an offset word, a length byte and that many bytes.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The file's bytes when name is a usable path of a file that opens (as the
// simulated platform opens it: no directory), or false.
bool read_named(const std::string& name, std::string* bytes) {
  for (char c : name)
    if ((uint8_t)c < 0x20 || (uint8_t)c == 0xFF) return false;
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

// A position the DOS 3.30 interpreter can hold: 0, just after a line feed
// before the text's end (a Ctrl-Z or the file's end), or that end itself.
bool position_fits(const std::string& bytes, uint32_t position) {
  if (position == 0) return true;
  size_t end = bytes.find('\x1a');
  if (end == std::string::npos) end = bytes.size();
  if (position > end) return false;
  return bytes[position - 1] == '\n' || position == end;
}

struct Expected {
  int code;  // -1: found
  uint16_t segment;
  uint16_t position_offset;
  std::string name;
};

Expected model_open(int version) {
  Expected e{-1, 0, 0, ""};
  if (version != 3 && version != 5) return {10, 0, 0, ""};
  static const uint8_t dos3[] = {0xB4, 0x0D, 0xCD, 0x21};
  static const uint8_t dos5[] = {0xBB, 0x04, 0x00, 0xB4, 0x48, 0xCD, 0x21};
  const uint8_t* signature = version == 3 ? dos3 : dos5;
  uint16_t length = version == 3 ? 4 : 7;
  uint16_t distance = version == 3 ? 7 : 18;
  e.position_offset = version == 3 ? 1 : 8;
  uint16_t name_offset = version == 3 ? 25 : 32;

  uint16_t p = own_psp_segment();
  for (int steps = 0;;) {
    uint16_t parent = word_at(p, 0x16);
    if (parent == p) break;
    if (++steps > 10) return {13, 0, 0, ""};
    p = parent;
  }
  // A self-parent at segment 0 cannot be told from "none found".
  if (p == 0) return {13, 0, 0, ""};
  uint32_t size = (uint32_t)word_at((uint16_t)(p - 1), 3) * 16;
  // Offsets wrap at 64 KiB, so later start offsets repeat earlier ones.
  uint32_t starts = size < 0x10000 ? size : 0x10000;
  bool found = false;
  uint16_t match = 0;
  for (uint32_t k = 0; k < starts && !found; ++k) {
    uint16_t i = 0;
    while (i < length && byte_at(p, (uint16_t)(k + i)) == signature[i]) ++i;
    if (i == length) {
      found = true;
      match = (uint16_t)k;
    }
  }
  if (!found) return {11, 0, 0, ""};
  uint16_t variable = word_at(p, (uint16_t)(match + distance));
  uint16_t block = word_at(p, variable);
  if (block == 0) return {12, 0, 0, ""};
  uint8_t type = byte_at((uint16_t)(block - 1), 0);
  if (type != 'M' && type != 'Z') return {11, 0, 0, ""};
  if (word_at((uint16_t)(block - 1), 1) != p) return {11, 0, 0, ""};
  e.segment = block;
  auto name_at = [&](uint16_t at) {
    std::string name;
    for (uint16_t n = 0; n < 255; ++n) {
      char c = (char)byte_at(block, (uint16_t)(at + n));
      if (c == '\0') break;
      name += c;
    }
    return name;
  };
  e.name = name_at(name_offset);
  // DOS 3: the 3.30 block when the older name is of no file and the newer
  // one opens with a position that fits.
  std::string bytes, newer = name_at(31);
  uint32_t position = (uint32_t)word_at(block, 7) | (uint32_t)word_at(block, 9) << 16;
  if (version == 3 && !read_named(e.name, &bytes) && read_named(newer, &bytes) &&
      position_fits(bytes, position)) {
    e.position_offset = 7;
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

// A small batch file that exists, for the names that open: line ends at 10,
// 16 and 23.
const char* existing_batch_file() {
  static std::string path;
  if (path.empty()) {
    char name[] = "/tmp/pick-fuzz-XXXXXX";
    int fd = mkstemp(name);
    const char text[] = "ECHO OFF\r\nPICK\r\nREM A\r\n";
    if (fd < 0 || write(fd, text, sizeof text - 1) != (ssize_t)(sizeof text - 1)) abort();
    close(fd);
    path = name;
    atexit([] { unlink(path.c_str()); });
  }
  return path.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int versions[] = {3, 5, 3, 5, 2, 4, 6, 7};
  static const sim::Fault faults[] = {sim::Fault::none,          sim::Fault::no_interpreter,
                                      sim::Fault::no_signature,  sim::Fault::no_batch,
                                      sim::Fault::foreign_owner, sim::Fault::z_block};
  fuzz::Input in(data, size);
  sim::Machine machine;
  machine.dos_version = versions[in.byte() % 8];
  uint8_t fault = in.byte();
  machine.fault = faults[(fault & 7) % 6];
  machine.dos330_block = (fault & 8) != 0;
  machine.batch_name = (fault & 16) != 0 ? existing_batch_file() : "C:\\MENU.BAT";
  uint32_t position = in.dword();
  if ((fault & 32) != 0) machine.batch_position = position & 31;
  sim::boot(machine);
  init_settings();
  derive_program_names(program_path());
  apply_patches(in);

  const std::vector<uint8_t> before = sim::memory();
  image = &before;
  Expected expected = model_open(machine.dos_version);

  char* name = nullptr;
  int code = fuzz::run_trapped([&] {
    name = open_batch_context();
    set_batch_position(position);
  });

  FUZZ_CHECK(code == expected.code);
  const std::vector<uint8_t>& after = sim::memory();
  if (code != -1) {
    FUZZ_CHECK(sim::stderr_bytes() == message_for(code));
    FUZZ_CHECK(sim::memory_writes().empty());
    FUZZ_CHECK(after == before);
  } else {
    FUZZ_CHECK(sim::stderr_bytes().empty());
    FUZZ_CHECK(batch_context.segment == expected.segment);
    FUZZ_CHECK(batch_context.offset == expected.position_offset);
    FUZZ_CHECK(name != nullptr && expected.name == name);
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
