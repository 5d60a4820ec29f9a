// The batch block search over simulated memory images, and the position
// write.
#include "shell/batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program.h"
#include "base/settings.h"
#include "platform/platform.h"
#include "tests/exit_trap.h"

namespace {

void boot(int dos, sim::Fault fault = sim::Fault::none) {
  sim::Machine machine;
  machine.environment_from_process = false;
  machine.dos_version = dos;
  machine.fault = fault;
  machine.batch_name = "C:\\MENU.BAT";
  sim::boot(machine);
  init_settings();
  derive_program_names("C:\\PICK.EXE");
}

TEST(BatchContextTest, RefusalsAndTheirMessages) {
  const std::string wrong_layout =
      "pick: COMMAND.COM \x82\xcc\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x82\xaa\x88\xe1\x82\xa2\x82\xdc\x82\xb7\r\n";
  struct Case {
    int dos;
    sim::Fault fault;
    int code;
    std::string message;
  } cases[] = {
      {4, sim::Fault::none, 10, "pick: require MS-DOS version 3.xx or 5.x "},
      {6, sim::Fault::none, 10, "pick: require MS-DOS version 3.xx or 5.x "},
      {5, sim::Fault::no_interpreter, 13, "pick: can't found COMMAND.COM\r\n"},
      {3, sim::Fault::no_interpreter, 13, "pick: can't found COMMAND.COM\r\n"},
      {5, sim::Fault::no_signature, 11, wrong_layout},
      {3, sim::Fault::no_signature, 11, wrong_layout},
      {5, sim::Fault::foreign_owner, 11, wrong_layout},
      {5, sim::Fault::no_batch, 12,
       "pick: \x83\x6f\x83\x62\x83\x60\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x92\x86\x82\xc5"
       "\x8e\x67\x97\x70\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\r\n"},
  };
  for (auto& c : cases) {
    boot(c.dos, c.fault);
    settings.messages_on = 0;  // these messages are always shown
    EXPECT_EQ(exit_trap::run([] { open_batch_context(); }), c.code) << c.dos;
    EXPECT_EQ(sim::stderr_bytes(), c.message) << c.dos;
  }
}

TEST(BatchContextTest, FindsTheNameAndWritesThePosition) {
  struct Case {
    int dos;
    sim::Fault fault;
    uint32_t position_offset;
  } cases[] = {
      {3, sim::Fault::none, 1}, {5, sim::Fault::none, 8}, {5, sim::Fault::z_block, 8}};
  for (auto& c : cases) {
    boot(c.dos, c.fault);
    char* name = nullptr;
    EXPECT_EQ(exit_trap::run([&] { name = open_batch_context(); }), -1);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "C:\\MENU.BAT");
    std::vector<uint8_t> before = sim::memory();
    set_batch_position(0x123);
    const std::vector<uint8_t>& after = sim::memory();
    uint32_t at = sim::batch_block_address() + c.position_offset;
    EXPECT_EQ(after[at], 0x23);
    EXPECT_EQ(after[at + 1], 0x01);
    EXPECT_EQ(after[at + 2], 0x00);
    EXPECT_EQ(after[at + 3], 0x00);
    // Nothing else in the image changed.
    for (uint32_t i = 0; i < before.size(); ++i)
      if (i < at || i >= at + 4) ASSERT_EQ(before[i], after[i]) << i;
  }
}

TEST(BatchContextTest, SignatureSearchTakesTheLowestOffset) {
  boot(5);
  std::vector<uint8_t>& m = sim::memory();
  const uint8_t pattern[] = {0xB4, 0x0D, 0xCD, 0x21};
  uint32_t base = 0x7000 * 16;
  for (uint32_t i = 0; i < 0x100; ++i) m[base + i] = 0;
  for (uint32_t at : {0x40u, 0x20u + 0x60u})
    for (int i = 0; i < 4; ++i) m[base + at + i] = pattern[i];
  FarAddress found = find_signature(FarAddress{0x7000, 0}, 0x100, pattern, 4);
  EXPECT_EQ(found.segment, 0x7000);
  EXPECT_EQ(found.offset, 0x40);
  // Too few start positions: not found.
  found = find_signature(FarAddress{0x7000, 0}, 0x40, pattern, 4);
  EXPECT_EQ(found.segment, 0);
  EXPECT_EQ(found.offset, 0);
  // A match may use bytes after the last start position.
  found = find_signature(FarAddress{0x7000, 0x40}, 1, pattern, 4);
  EXPECT_EQ(found.offset, 0x40);
}

// The search's meaning, one start offset after another, as a byte-at-a-time
// loop: the first start in order (offsets wrapping at 64 KiB) whose bytes
// match.
FarAddress reference_search(FarAddress start, uint32_t count, const uint8_t* pattern,
                            uint16_t length) {
  for (uint32_t n = 0; n < count; ++n) {
    uint16_t offset = (uint16_t)(start.offset + n);
    uint16_t i = 0;
    while (i < length && peek_byte(start.segment, (uint16_t)(offset + i)) == pattern[i]) ++i;
    if (i == length) return FarAddress{start.segment, offset};
  }
  return FarAddress{0, 0};
}

void put_bytes(uint16_t segment, uint16_t offset, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    sim::memory()[segment * 16u + (uint16_t)(offset + i)] = bytes[i];
}

const uint16_t SEARCHED = 0x7000;  // a segment whose 64 KiB the cases lay out
const uint8_t SIGNATURE[] = {0xB4, 0x0D, 0xCD, 0x21};

void clear_searched(uint8_t fill) {
  for (uint32_t i = 0; i < 0x10000; ++i) sim::memory()[SEARCHED * 16u + i] = fill;
}

TEST(BatchContextTest, SignatureSearchTakesTheFirstStartInOrder) {
  boot(5);
  const std::vector<uint8_t> sig(SIGNATURE, SIGNATURE + 4);
  const std::vector<uint8_t> near_miss = {0xB4, 0x0D, 0xCD, 0x20};
  struct Placed {
    uint16_t offset;
    std::vector<uint8_t> bytes;
  };
  struct Case {
    const char* what;
    uint8_t fill;
    std::vector<Placed> placed;
    uint16_t start;
    uint32_t count;
    bool found;
    uint16_t at;
  } cases[] = {
      {"the last start, its bytes past the block", 0, {{0xFF, sig}}, 0, 0x100, true, 0xFF},
      {"one start short of it", 0, {{0xFF, sig}}, 0, 0xFF, false, 0},
      {"across the end of the segment", 0, {{0xFFFE, sig}}, 0xFFF0, 0x20, true, 0xFFFE},
      {"starts that wrap to the segment's start", 0, {{0x0010, sig}}, 0xFFF0, 0x100, true,
       0x0010},
      {"a match below the start is found after the wrap", 0, {{0x0100, sig}}, 0x8000,
       0x10000, true, 0x0100},
      {"the very last of 64 KiB of starts", 0, {{0x7FFF, sig}}, 0x8000, 0x10000, true,
       0x7FFF},
      {"one start short of 64 KiB", 0, {{0x7FFF, sig}}, 0x8000, 0xFFFF, false, 0},
      {"more starts than 64 KiB, none matches", 0, {}, 0x1234, 0xFFFF0, false, 0},
      {"more starts than 64 KiB, one behind the start", 0, {{0x1000, sig}}, 0x1234, 0xFFFF0,
       true, 0x1000},
      {"no starts", 0, {{0, sig}}, 0, 0, false, 0},
      // The first byte everywhere: every start is a candidate.
      {"a first byte that is everywhere", 0xB4, {{0x3000, sig}}, 0, 0x10000, true, 0x3000},
      {"near misses before the match", 0,
       {{0x10, near_miss}, {0x20, near_miss}, {0x22, sig}}, 0, 0x100, true, 0x22},
      {"a candidate inside a near miss", 0xB4, {{0x50, {0xB4, 0xB4, 0x0D, 0xCD, 0x21}}}, 0,
       0x100, true, 0x51},
      {"only near misses", 0xB4, {{0x50, near_miss}, {0xFFFE, near_miss}}, 0, 0x10000, false,
       0},
  };
  for (auto& c : cases) {
    clear_searched(c.fill);
    for (auto& p : c.placed) put_bytes(SEARCHED, p.offset, p.bytes);
    FarAddress start = {SEARCHED, c.start};
    FarAddress got = find_signature(start, c.count, SIGNATURE, 4);
    FarAddress want = reference_search(start, c.count, SIGNATURE, 4);
    EXPECT_EQ(got.segment, c.found ? SEARCHED : 0) << c.what;
    EXPECT_EQ(got.offset, c.found ? c.at : 0) << c.what;
    EXPECT_EQ(got.segment, want.segment) << c.what;
    EXPECT_EQ(got.offset, want.offset) << c.what;
  }
  // An empty pattern matches at the first start there is.
  EXPECT_EQ(find_signature(FarAddress{SEARCHED, 0x42}, 1, SIGNATURE, 0).offset, 0x42);
  EXPECT_EQ(find_signature(FarAddress{SEARCHED, 0x42}, 0, SIGNATURE, 0).segment, 0);
}

// Memory where the first byte is frequent and partial matches abound: the
// search agrees with the byte-at-a-time meaning wherever it starts and
// however many starts it has.
TEST(BatchContextTest, SignatureSearchAgreesWithTheByteAtATimeSearch) {
  boot(5);
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (uint16_t)(seed >> 16); };
  // No 0x21: the only match is one planted (in every third round).
  const uint8_t alphabet[] = {0xB4, 0xB4, 0xB4, 0x0D, 0xCD, 0x20, 0x00};
  for (int round = 0; round < 40; ++round) {
    for (uint32_t i = 0; i < 0x10000; ++i)
      sim::memory()[SEARCHED * 16u + i] = alphabet[next() % sizeof alphabet];
    if (round % 3 == 0) put_bytes(SEARCHED, next(), std::vector<uint8_t>(SIGNATURE, SIGNATURE + 4));
    FarAddress start = {SEARCHED, next()};
    uint32_t count = round % 4 == 0 ? 0x10000u + next() : next();
    FarAddress got = find_signature(start, count, SIGNATURE, 4);
    FarAddress want = reference_search(start, count, SIGNATURE, 4);
    ASSERT_EQ(got.segment, want.segment) << round;
    ASSERT_EQ(got.offset, want.offset) << round;
  }
}

TEST(BatchContextTest, ParentChainIsFollowedTenSteps) {
  boot(5);
  std::vector<uint8_t>& m = sim::memory();
  // PSPs at segments 0x6000, 0x6001, ... each naming the next as parent.
  auto set_parent = [&](uint16_t psp, uint16_t parent) {
    m[psp * 16u + 0x16] = (uint8_t)parent;
    m[psp * 16u + 0x17] = (uint8_t)(parent >> 8);
  };
  for (uint16_t i = 0; i < 10; ++i) set_parent((uint16_t)(0x6000 + i), (uint16_t)(0x6001 + i));
  set_parent(0x600A, 0x600A);
  EXPECT_EQ(find_root_interpreter(0x6000), 0x600A);  // ten steps: found
  set_parent(0x600A, 0x600B);
  set_parent(0x600B, 0x600B);
  EXPECT_EQ(find_root_interpreter(0x6000), 0);  // eleven: given up
  set_parent(0x6001, 0x6000);
  EXPECT_EQ(find_root_interpreter(0x6000), 0);  // a loop of two
}

// The DOS 3 block of 3.30 and later: taken only when the older layout's name
// is no usable path and the newer one names a file that opens, with a
// position that the interpreter can hold in it.
TEST(BatchContextTest, Dos330BlockIsTakenOnlyWhenItsNameAndPositionFit) {
  const std::string batch = "C:\\MENU.BAT", unended = "C:\\UNENDED.BAT";
  const std::string missing = "/nonexistent/MENU.BAT";
  struct Case {
    bool dos330_block;
    std::string name;
    uint32_t position;
    bool taken;  // the 3.30 layout: position at 7, name at 31
  } cases[] = {
      {true, batch, 16, true},
      {true, batch, 0, true},
      {true, batch, 23, true},       // after the last line feed
      {true, unended, 11, true},     // the end, after a last line without one
      {true, batch, 15, false},      // inside a line
      {true, batch, 24, false},      // beyond the file
      {true, batch, 0x1000010, false},
      {true, missing, 16, false},    // the name does not open
      {false, batch, 16, false},     // the older block, its name opens
      {false, missing, 16, false},   // neither layout has a file
  };
  for (auto& c : cases) {
    sim::Machine machine;
    machine.environment_from_process = false;
    machine.dos_version = 3;
    machine.dos330_block = c.dos330_block;
    machine.batch_name = c.name;
    machine.batch_position = c.position;
    machine.files[batch] = "ECHO OFF\r\nPICK\r\nREM A\r\n";  // 23 bytes, line ends at 10, 16, 23
    machine.files[unended] = "PICK\r\nREM A";               // 11 bytes, no line feed at the end
    sim::boot(machine);
    init_settings();
    derive_program_names("C:\\PICK.EXE");
    char* name = nullptr;
    ASSERT_EQ(exit_trap::run([&] { name = open_batch_context(); }), -1) << c.position;
    EXPECT_EQ(batch_context.offset, c.taken ? 7 : 1) << c.name << " " << c.position;
    if (c.taken || !c.dos330_block) EXPECT_EQ(std::string(name), c.name) << c.position;
    std::vector<uint8_t> before = sim::memory();
    set_batch_position(0x0A0B0C0D);
    uint32_t at = sim::batch_block_address() + batch_context.offset;
    for (uint32_t i = 0; i < before.size(); ++i)
      if (i < at || i >= at + 4) ASSERT_EQ(before[i], sim::memory()[i]) << i;
  }
}

// A DOS 3 machine with the 3.30 block, its batch file C:\MENU.BAT a file of
// its own, the position after the file's second line.
sim::Machine dos330_machine() {
  sim::Machine machine;
  machine.environment_from_process = false;
  machine.dos_version = 3;
  machine.dos330_block = true;
  machine.batch_name = "C:\\MENU.BAT";
  machine.files[machine.batch_name] = "ECHO OFF\r\nPICK\r\nREM A\r\n";
  machine.batch_position = 16;
  return machine;
}

// With seven arguments and more, the 3.30 block's word at 25 (where the
// older block has its name) is an argument's offset: a name of one byte.
// A file of that name in the current folder must not make pick take the
// older layout and write its position over the block's first fields.
TEST(BatchContextTest, Dos330BlockWithManyArgumentsIsNotTakenForTheOlder) {
  sim::Machine machine = dos330_machine();
  machine.batch_arguments = {"a", "b", "c", "d", "e", "f", "g", "h"};
  sim::boot(machine);
  uint32_t word = sim::batch_block_address() + 25;
  const std::vector<uint8_t>& m = sim::memory();
  ASSERT_GT(m[word], 0x20);  // an offset past the name: a byte that can name a file
  ASSERT_EQ(m[word + 1], 0);
  const std::string one_byte(1, (char)m[word]);
  machine.files[one_byte] = "REM B\r\n";
  sim::boot(machine);
  TextFile* opens = open_text_file(one_byte.c_str());
  ASSERT_NE(opens, nullptr);  // the older layout's name names a file
  close_text_file(opens);
  init_settings();
  derive_program_names("C:\\PICK.EXE");
  char* name = nullptr;
  ASSERT_EQ(exit_trap::run([&] { name = open_batch_context(); }), -1);
  EXPECT_EQ(batch_context.offset, 7);
  EXPECT_EQ(std::string(name), machine.batch_name);
}

// A read error while the 3.30 block's position is checked ends the run as a
// read error of the scan does.
TEST(BatchContextTest, Dos330CheckReportsReadErrors) {
  sim::Machine machine = dos330_machine();
  machine.file_reads_fail = true;
  sim::boot(machine);
  init_settings();
  derive_program_names("C:\\PICK.EXE");
  EXPECT_EQ(exit_trap::run([] { open_batch_context(); }), 253);
  EXPECT_EQ(sim::stderr_bytes(), "pick: can't read C:\\MENU.BAT\r\n");
}

}  // namespace
