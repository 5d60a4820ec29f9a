// The simulated machine: the memory image as the interpreter leaves it for
// DOS 3 and DOS 5 and with each fault, read back independently of the core;
// and the process, stream, key and interrupt services with their records.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

uint16_t word_at(uint16_t segment, uint16_t offset) {
  return (uint16_t)(peek_byte(segment, offset) | peek_byte(segment, (uint16_t)(offset + 1)) << 8);
}

uint32_t dword_at(uint16_t segment, uint16_t offset) {
  return word_at(segment, offset) | (uint32_t)word_at(segment, (uint16_t)(offset + 2)) << 16;
}

std::string string_at(uint16_t segment, uint16_t offset) {
  std::string s;
  for (uint8_t b; (b = peek_byte(segment, (uint16_t)(offset + s.size()))) != 0;) s += (char)b;
  return s;
}

// What the image shows when walked the way a reader of DOS memory walks it.
struct Walk {
  std::vector<uint16_t> chain;  // own PSP, then parents up to a self-parent
  bool reaches_root = false;
  uint16_t root = 0;
  std::vector<uint16_t> signature_offsets;
  uint16_t batch_segment = 0;
  char batch_type = 0;
  uint16_t batch_owner = 0;
};

Walk walk(const std::vector<uint8_t>& signature, uint16_t distance) {
  Walk w;
  uint16_t p = own_psp_segment();
  w.chain.push_back(p);
  for (int steps = 0; steps < 20; ++steps) {
    uint16_t q = word_at(p, 0x16);
    if (q == p) {
      w.reaches_root = true;
      w.root = p;
      break;
    }
    w.chain.push_back(p = q);
  }
  if (!w.reaches_root) return w;
  EXPECT_EQ(peek_byte((uint16_t)(w.root - 1), 0), 'M');
  EXPECT_EQ(word_at((uint16_t)(w.root - 1), 1), w.root);
  uint32_t size = (uint32_t)word_at((uint16_t)(w.root - 1), 3) * 16;
  for (uint32_t o = 0; o < size; ++o) {
    bool match = true;
    for (size_t i = 0; i < signature.size(); ++i)
      match = match && peek_byte(w.root, (uint16_t)(o + i)) == signature[i];
    if (match) w.signature_offsets.push_back((uint16_t)o);
  }
  if (w.signature_offsets.size() != 1) return w;
  uint16_t variable = word_at(w.root, (uint16_t)(w.signature_offsets[0] + distance));
  w.batch_segment = word_at(w.root, variable);
  if (w.batch_segment == 0) return w;
  w.batch_type = (char)peek_byte((uint16_t)(w.batch_segment - 1), 0);
  w.batch_owner = word_at((uint16_t)(w.batch_segment - 1), 1);
  return w;
}

const std::vector<uint8_t> DOS3_SIGNATURE = {0xB4, 0x0D, 0xCD, 0x21};
const std::vector<uint8_t> DOS5_SIGNATURE = {0xBB, 0x04, 0x00, 0xB4, 0x48, 0xCD, 0x21};

struct Version {
  int dos;
  const std::vector<uint8_t>* signature;
  uint16_t distance, position_offset, name_offset;
};

const Version VERSIONS[] = {
    {3, &DOS3_SIGNATURE, 7, 1, 25},
    {5, &DOS5_SIGNATURE, 18, 8, 32},
};

TEST(MachineImage, HoldsTheInterpretersBatchBlockForDos3And5) {
  for (const Version& v : VERSIONS) {
    SCOPED_TRACE("DOS " + std::to_string(v.dos));
    sim::Machine m;
    m.dos_version = v.dos;
    m.batch_name = "/tmp/some dir/MENU.BAT";
    m.batch_position = 0x12345678;
    sim::boot(m);
    EXPECT_EQ(dos_major_version(), v.dos);
    Walk w = walk(*v.signature, v.distance);
    ASSERT_TRUE(w.reaches_root);
    EXPECT_EQ(w.chain.size(), 3u);  // pick, the program that started it, the interpreter
    ASSERT_EQ(w.signature_offsets.size(), 1u);
    ASSERT_NE(w.batch_segment, 0);
    EXPECT_EQ(w.batch_type, 'M');
    EXPECT_EQ(w.batch_owner, w.root);
    EXPECT_EQ(dword_at(w.batch_segment, v.position_offset), 0x12345678u);
    EXPECT_EQ(string_at(w.batch_segment, v.name_offset), m.batch_name);
    EXPECT_EQ(sim::batch_block_address(), (uint32_t)w.batch_segment * 16);
    EXPECT_EQ(sim::batch_position(), 0x12345678u);

    poke_dword(w.batch_segment, v.position_offset, 291);
    const std::vector<uint8_t>& mem = sim::memory();
    uint32_t at = sim::batch_block_address() + v.position_offset;
    EXPECT_EQ(std::vector<uint8_t>(mem.begin() + at, mem.begin() + at + 4),
              (std::vector<uint8_t>{0x23, 0x01, 0x00, 0x00}));
    EXPECT_EQ(sim::batch_position(), 291u);
    ASSERT_EQ(sim::memory_writes().size(), 1u);
    EXPECT_EQ(sim::memory_writes()[0].value, 291u);
  }
}

TEST(MachineImage, OtherVersionsGetTheDos5Layout) {
  for (int dos : {4, 6, 7}) {
    sim::Machine m;
    m.dos_version = dos;
    m.batch_name = "X.BAT";
    sim::boot(m);
    EXPECT_EQ(dos_major_version(), dos);
    Walk w = walk(DOS5_SIGNATURE, 18);
    ASSERT_NE(w.batch_segment, 0);
    EXPECT_EQ(string_at(w.batch_segment, 32), "X.BAT");
  }
}

TEST(MachineImage, FaultsBreakExactlyOneLink) {
  for (const Version& v : VERSIONS) {
    SCOPED_TRACE("DOS " + std::to_string(v.dos));
    sim::Machine m;
    m.dos_version = v.dos;
    m.batch_name = "A.BAT";

    m.fault = sim::Fault::no_interpreter;
    sim::boot(m);
    Walk w = walk(*v.signature, v.distance);
    EXPECT_FALSE(w.reaches_root);
    EXPECT_GT(w.chain.size(), 10u);

    m.fault = sim::Fault::no_signature;
    sim::boot(m);
    w = walk(*v.signature, v.distance);
    EXPECT_TRUE(w.reaches_root);
    EXPECT_TRUE(w.signature_offsets.empty());
    // Nor does the other version's signature stand anywhere in the image.
    const std::vector<uint8_t>& other = v.dos == 3 ? DOS5_SIGNATURE : DOS3_SIGNATURE;
    const std::vector<uint8_t>& mem = sim::memory();
    EXPECT_EQ(std::search(mem.begin(), mem.end(), other.begin(), other.end()), mem.end());

    m.fault = sim::Fault::no_batch;
    sim::boot(m);
    w = walk(*v.signature, v.distance);
    ASSERT_EQ(w.signature_offsets.size(), 1u);
    EXPECT_EQ(w.batch_segment, 0);

    m.fault = sim::Fault::foreign_owner;
    sim::boot(m);
    w = walk(*v.signature, v.distance);
    EXPECT_EQ(w.batch_type, 'M');
    EXPECT_NE(w.batch_owner, w.root);
    EXPECT_NE(w.batch_owner, 0);

    m.fault = sim::Fault::z_block;
    sim::boot(m);
    w = walk(*v.signature, v.distance);
    EXPECT_EQ(w.batch_type, 'Z');
    EXPECT_EQ(w.batch_owner, w.root);
    EXPECT_EQ(string_at(w.batch_segment, v.name_offset), "A.BAT");
  }
}

TEST(MachineImage, AddressesWrapInsideTheImage) {
  sim::boot(sim::Machine());
  sim::memory()[0x0000F] = 0xAB;  // FFFF:001F lies past 1 MiB and wraps here
  sim::memory()[0xFFFFF] = 0xCD;
  EXPECT_EQ(peek_byte(0xFFFF, 0x001F), 0xAB);
  EXPECT_EQ(peek_byte(0xF000, 0xFFFF), 0xCD);
  poke_dword(0xFFFF, 0xFFFE, 0x11223344);  // offsets wrap in the segment
  EXPECT_EQ(peek_byte(0xFFFF, 0xFFFE), 0x44);
  EXPECT_EQ(peek_byte(0xFFFF, 0x0001), 0x11);
}

// The search the core's signature scan starts with: what peek_byte byte
// by byte finds, across the wrap of the offset and the end of the image.
TEST(MachineImage, BytesBeforeAValueWrapAsPeekByte) {
  sim::boot(sim::Machine());
  std::vector<uint8_t>& m = sim::memory();
  m[0x7000 * 16 + 0x0005] = 0x5A;   // 7000:0005, and 7000:0000 after the offset wraps
  m[0x7000 * 16 + 0xFFF0] = 0x5A;   // 7000:FFF0
  m[0x00003] = 0x5A;                // FFFF:0013 wraps to 0:0003
  m[0xFFFF0] = 0x5A;                // FFFF:0000
  const struct {
    uint16_t segment, offset, count;
  } cases[] = {
      {0x7000, 0x0000, 0x0100}, {0x7000, 0x0006, 0x0100}, {0x7000, 0x0006, 0xFFFF},
      {0x7000, 0xFFF1, 0x0020}, {0x7000, 0xFFF1, 0x0004}, {0x7000, 0x0005, 0},
      {0xFFFF, 0x0001, 0x0020}, {0xFFFF, 0x0001, 0x0012}, {0xFFFF, 0x0000, 1},
      {0x1000, 0x0000, 0xFFFF},
  };
  for (const auto& c : cases) {
    uint16_t expected = 0;
    while (expected < c.count && peek_byte(c.segment, (uint16_t)(c.offset + expected)) != 0x5A)
      ++expected;
    EXPECT_EQ(bytes_before(c.segment, c.offset, c.count, 0x5A), expected)
        << std::hex << c.segment << ":" << c.offset << " count " << c.count;
  }
  EXPECT_EQ(bytes_before(0x7000, 0x0006, 0xFFFF, 0x5A), 0xFFEA);  // at FFF0, before the wrap
  EXPECT_EQ(bytes_before(0xFFFF, 0x0001, 0x0020, 0x5A), 0x0012);  // at 0:0003, past 1 MiB
}

TEST(MachineProcess, CommandTailIsCutAt127Bytes) {
  sim::Machine m;
  m.tail = std::string(126, 'a') + "bcd";
  sim::boot(m);
  char tail[128];
  memset(tail, 'z', sizeof tail);
  EXPECT_EQ(read_command_tail(tail), 127);
  EXPECT_EQ(std::string(tail), std::string(126, 'a') + "b");
  EXPECT_EQ(peek_byte(own_psp_segment(), 0x80), 127);

  m.tail = " -Q \"x y\" \\z";
  sim::boot(m);
  EXPECT_EQ(read_command_tail(tail), m.tail.size());
  EXPECT_EQ(std::string(tail), m.tail);
  EXPECT_STREQ(program_path(), "C:\\PICK.EXE");
}

TEST(MachineProcess, EnvironmentFromTheMachinesMap) {
  sim::Machine m;
  m.environment_from_process = false;
  m.environment["PICK"] = "-Q";
  sim::boot(m);
  EXPECT_STREQ(find_environment("PICK"), "-Q");
  EXPECT_EQ(find_environment("pick"), nullptr);
  EXPECT_EQ(find_environment("PATH"), nullptr);
  // No DOS environment holds a value past 32 KiB.
  m.environment["PICK"] = "-Q " + std::string(70000, 'x');
  sim::boot(m);
  EXPECT_EQ(strlen(find_environment("PICK")), 32767u);
}

TEST(MachineProcess, HeapLimitCountsEveryByteHandedOut) {
  sim::Machine m;
  m.heap_limit = 100;
  sim::boot(m);
  void* a = platform_alloc(60);
  ASSERT_NE(a, nullptr);
  platform_free(a);
  EXPECT_NE(platform_alloc(40), nullptr);
  EXPECT_EQ(platform_alloc(1), nullptr);
  m.heap_limit = -1;
  sim::boot(m);
  EXPECT_NE(platform_alloc(60000), nullptr);
}

TEST(MachineProcess, StreamsWriteLineFeedsAsCrLf) {
  sim::boot(sim::Machine());
  write_stream(STDOUT_HANDLE, "a\nb\r\n", 5);
  write_stream(STDERR_HANDLE, "e\n", 2);
  EXPECT_EQ(sim::stdout_bytes(), "a\r\nb\r\r\n");
  EXPECT_EQ(sim::stderr_bytes(), "e\r\n");
}

TEST(MachineProcess, StandardInputReopensOnTheConsole) {
  sim::Machine m;
  m.stdin_device = false;
  sim::boot(m);
  EXPECT_FALSE(stdin_is_device());
  EXPECT_TRUE(reopen_stdin_on_console());
  EXPECT_TRUE(stdin_is_device());
  m.console_reopen_fails = true;
  sim::boot(m);
  EXPECT_FALSE(reopen_stdin_on_console());
  EXPECT_FALSE(stdin_is_device());
}

TEST(MachineConsole, RecordsBytesBreakStateAndInterruptCalls) {
  sim::Machine m;
  m.break_state = 1;
  m.keys = {'a', 0, 0x48};
  m.interrupts[0x60] = {7, 0xFFFF};
  sim::boot(m);
  EXPECT_EQ(read_break_check(), 1);
  write_break_check(0);
  console_put('\x1b');
  console_put('\n');
  write_break_check(1);
  EXPECT_EQ(sim::console_bytes(), "\x1b\n");
  ASSERT_EQ(sim::break_writes().size(), 2u);
  EXPECT_EQ(sim::break_writes()[1].console_length, 2u);
  EXPECT_EQ(sim::break_state(), 1);

  EXPECT_EQ(console_poll(), 'a');
  EXPECT_EQ(console_poll(), 0);
  EXPECT_EQ(console_poll(), 0x48);
  EXPECT_EQ(call_interrupt(0x60, 1, 2, 3, 4), 7);
  EXPECT_EQ(call_interrupt(0x60, 1, 2, 3, 4), 0xFFFF);
  EXPECT_EQ(call_interrupt(0x60, 5, 6, 7, 8), 0xFFFF);  // used up
  EXPECT_EQ(call_interrupt(0x61, 0, 0, 0, 42), 42);     // no such handler
  ASSERT_EQ(sim::interrupt_calls().size(), 4u);
  const sim::InterruptCall& c = sim::interrupt_calls()[2];
  EXPECT_EQ(c.number, 0x60);
  EXPECT_EQ(c.ax, 5);
  EXPECT_EQ(c.bx, 6);
  EXPECT_EQ(c.cx, 7);
  EXPECT_EQ(c.dx, 8);
}

TEST(MachineConsoleDeathTest, PollingPastTheScriptEndsTheRun) {
  sim::Machine m;
  m.keys = {'x'};
  sim::boot(m);
  EXPECT_EQ(console_poll(), 'x');
  EXPECT_EXIT(console_poll(), testing::ExitedWithCode(125), "^pick-sim: keys ran out\n$");
}

TEST(MachineConsoleDeathTest, AnInterruptUsedUpForeverEndsTheRun) {
  sim::Machine m;
  m.interrupts[0x60] = {};
  sim::boot(m);
  EXPECT_EXIT(
      for (;;) call_interrupt(0x60, 0, 1, 1, 1),
      testing::ExitedWithCode(125), "keys ran out");
  // So does one without a handler, which gives -I the page number for ever.
  EXPECT_EXIT(
      for (;;) call_interrupt(0x61, 0, 1, 1, 1),
      testing::ExitedWithCode(125), "keys ran out");
}

// The program's end is recorded. Inside a run it comes back there, inner
// runs first, with nothing after it done; a body that returns gives -1.
// Outside one the host finishes (it sees the code) and the process ends
// with the code.
TEST(MachineProcess, TheEndComesBackToTheRun) {
  sim::boot(sim::Machine());
  EXPECT_EQ(sim::exit_code(), -1);
  static bool after_exit;
  after_exit = false;
  EXPECT_EQ(sim::run([] {
              platform_exit(254);
              after_exit = true;
            }),
            254);
  EXPECT_FALSE(after_exit);
  EXPECT_EQ(sim::exit_code(), 254);
  EXPECT_EQ(sim::run([] {}), -1);
  int16_t inner = 0;
  EXPECT_EQ(sim::run([&inner] {
              inner = sim::run([] { platform_exit(3); });
              platform_exit(4);
            }),
            4);
  EXPECT_EQ(inner, 3);
  // Keys that run out end the run too, here without pick-sim's words.
  sim::Machine quiet;
  quiet.own_words = false;
  sim::boot(quiet);
  testing::internal::CaptureStderr();
  EXPECT_EQ(sim::run([] { console_poll(); }), sim::KEYS_RAN_OUT);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

class SayingHost : public sim::Host {
 public:
  bool live_console() override { return false; }
  void put(uint8_t) override {}
  int16_t poll() override { return -1; }
  void write_stream(int, const std::string&) override {}
  void give_back() override {}
  void finish() override { fprintf(stderr, "finished with %d\n", sim::exit_code()); }
};

TEST(MachineProcessDeathTest, OutsideARunTheEndEndsTheProcess) {
  sim::boot(sim::Machine());
  static SayingHost host;
  sim::attach_host(&host);
  EXPECT_EXIT(platform_exit(254), testing::ExitedWithCode(254), "finished with 254");
  sim::attach_host(nullptr);
}

// Blocks handed out and given back, in order, with what a given back one
// held; and every line read of a file pick opened, skipped ones and the
// rest of a long line too, each after the blocks handed out before it.
TEST(MachineProcess, RecordsBlocksAndLinesRead) {
  sim::Machine m;
  m.files["C:\\MENU.BAT"] = "REM A\r\nECHO x\r\nREM " + std::string(300, 'b') + "\r\nREM C\r\n";
  sim::boot(m);
  char* kept = (char*)platform_alloc_lasting(3);
  char* words = (char*)platform_alloc(4);
  memcpy(words, "abc", 4);
  platform_free(words);
  ASSERT_EQ(sim::block_records().size(), 3u);
  const sim::BlockRecord& given = sim::block_records()[2];
  EXPECT_TRUE(sim::block_records()[0].lasting);
  EXPECT_EQ(sim::block_records()[0].block, kept);
  EXPECT_TRUE(given.released);
  EXPECT_EQ(given.block, words);
  EXPECT_EQ(sim::released_bytes().substr(given.held, given.size), std::string("abc", 4));

  const char firsts[3] = {':', 'R', ':'};
  char spare[256];
  TextFile* file = open_text_file("C:\\MENU.BAT");
  ASSERT_NE(file, nullptr);
  std::string lines;
  for (int n = 0; read_title_line(file, spare, sizeof spare, firsts) != nullptr; ++n) {
    if (n == 0) platform_alloc(1);
  }
  close_text_file(file);
  for (const sim::LineRead& l : sim::lines_read())
    lines += std::to_string(l.offset) + "/" + std::to_string(l.blocks_before) + " ";
  // REM A, ECHO x (skipped), the long title and its rest, REM C.
  EXPECT_EQ(lines, "0/3 7/4 15/4 270/4 321/4 ");
  // Standard input's lines are not the file's.
  sim::Machine input;
  input.stdin_device = false;
  input.stdin_bytes = "name\n";
  sim::boot(input);
  TextFile* names = open_stdin_text();
  char line[256];
  EXPECT_TRUE(read_text_line(names, line, sizeof line));
  close_text_file(names);
  EXPECT_TRUE(sim::lines_read().empty());
  EXPECT_TRUE(sim::block_records().empty());
}

}  // namespace
