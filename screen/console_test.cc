// The console's keys on the simulated machine: the PC-9800's keys that send
// ESC and a letter, read whole and passed over, against an Escape with or
// without something after it; and ROLL UP and ROLL DOWN, given the page
// codes through NEC's key table for the menu and the user's own back at
// every exit, on a PC-9800 only.
#include "screen/console.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "base/program.h"
#include "base/settings.h"
#include "platform/sim/sim.h"
#include "tests/exit_trap.h"

namespace {

// The bytes of a script: each string one key, its bytes arriving together.
sim::Machine machine_with(const std::vector<std::string>& keys) {
  sim::Machine m;
  for (const std::string& key : keys)
    for (size_t i = 0; i < key.size(); ++i) {
      m.keys.push_back((uint8_t)key[i]);
      m.keys_together.push_back(i > 0);
    }
  return m;
}

// The codes read_key gives until the keys run out, as text: "1B 0D".
std::string codes_read(const sim::Machine& m) {
  init_settings();
  settings.escape_disabled = 1;
  sim::boot(m);
  std::string codes, read;
  exit_trap::run(
      [&] {
        begin_keys();
        for (;;) {
          static const char DIGITS[] = "0123456789ABCDEF";
          int16_t code = read_key(1, 1, 1);
          if (!codes.empty()) codes += ' ';
          codes += DIGITS[(code >> 4) & 15];
          codes += DIGITS[code & 15];
        }
      },
      [&] { return codes; }, &read);
  return read;
}

TEST(ConsoleKeys, AnEscapeIsEscapeOnlyWhenNothingOfItsKeyFollows) {
  const struct {
    std::vector<std::string> keys;
    const char* codes;
  } cases[] = {
      {{"\x1b"}, "1B"},
      {{"\x1b", "S", "\r"}, "1B 53 0D"},                // typed one after another
      {{"\x1bS", "\r"}, "0D"},                          // f1
      {{"\x1bS", "\x1bT", "\x1bU", "\x1bV", "\x1bW", "\x1b" "E", "\x1bJ", "\x1bP", "\x1bQ",
        "\x1bZ", "\x1b" "D", "a"},
       "61"},                                           // f1 to f10, INS, DEL
      {{"\x1b\r"}, "1B 0D"},                            // no PC-9800 key: both, in order
      {{"\x1bs"}, "1B 73"},                             // letters in capitals only
      {{"\x1b\x1b", "S"}, "1B 1B 53"},                  // the held ESC looks again
      {{"\x1b\x1bS"}, "1B"},                            // ... and finds its f1
      {{"\x1bSx"}, "78"},                               // what follows the letter is a key
      {{std::string("\0\x50", 2), "\x1bW"}, "00 50"},                  // an extended key
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& k : c.keys) shown += "[" + k + "]";
    EXPECT_EQ(codes_read(machine_with(c.keys)), c.codes) << shown;
  }
}

// The key interrupt is called before every poll for a key, not before the
// look for the rest of one; with -I its codes are its own, ESC included.
TEST(ConsoleKeys, TheKeyInterruptAndTheRestOfAKey) {
  sim::Machine m = machine_with({"\x1bS", "\r"});
  m.interrupts[0x60] = {};
  init_settings();
  settings.key_interrupt = 0x60;
  sim::boot(m);
  EXPECT_EQ(read_key(1, 1, 1), 0x0D);
  EXPECT_EQ(sim::interrupt_calls().size(), 2u);

  m = machine_with({});
  m.interrupts[0x60] = {0x1B, 'S'};
  settings.key_interrupt_only = 1;
  sim::boot(m);
  EXPECT_EQ(read_key(1, 1, 1), 0x1B);
  EXPECT_EQ(read_key(1, 1, 1), 'S');
}

struct RollRun {
  std::vector<sim::KeyTableCall> calls;
  std::string up_during, down_during;  // the entries while the keys are read
  std::string up_after, down_after;
};

// A run that readies the keys and ends through body (the exit handlers run).
RollRun roll_run(sim::Machine m, const std::function<void()>& body) {
  RollRun r;
  sim::boot(m);
  std::string during;
  exit_trap::run(
      [&] {
        begin_keys();
        r.up_during = sim::roll_key(0);
        r.down_during = sim::roll_key(1);
        body();
      },
      [&] { return r.up_during + '\n' + r.down_during; }, &during);
  r.up_during = during.substr(0, during.find('\n'));
  r.down_during = during.substr(during.find('\n') + 1);
  r.calls = sim::key_table_calls();
  r.up_after = sim::roll_key(0);
  r.down_after = sim::roll_key(1);
  return r;
}

TEST(RollKeys, TurnPagesWhileTheMenuRunsAndComeBackAtEveryExit) {
  sim::Machine m;
  memcpy(m.roll_keys[0], "\x1b[A", 3);  // the user's own assignments
  memcpy(m.roll_keys[1], "xyzzy", 5);
  const std::function<void()> exits[] = {
      [] { exit_program(0); },
      [] { fatal("out of memory", 254); },
      [] { unreadable("MENU.BAT"); },  // a failed read, also one that INT 24h failed
  };
  for (const auto& end : exits) {
    init_settings();
    RollRun r = roll_run(m, end);
    EXPECT_EQ(r.up_during, "\x0e");
    EXPECT_EQ(r.down_during, "\x10");
    EXPECT_EQ(r.up_after, "\x1b[A");
    EXPECT_EQ(r.down_after, "xyzzy");
    ASSERT_EQ(r.calls.size(), 6u);
    const int functions[] = {0x0C, 0x0C, 0x0D, 0x0D, 0x0D, 0x0D};
    const int keys[] = {0x15, 0x16, 0x15, 0x16, 0x15, 0x16};
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(r.calls[i].function, functions[i]) << i;
      EXPECT_EQ(r.calls[i].key, keys[i]) << i;
    }
  }
}

// INT DCh is called only on a PC-9800, and not when only the key interrupt
// gives keys. A vector alone is no proof: on a PC/AT (which has the BIOS
// date) anything may hold INT DCh.
TEST(RollKeys, OnlyOnAPc9800) {
  const struct {
    bool pc98;
    uint8_t vector_segment;  // the high byte of INT DCh's segment; 0: as booted
    bool clear_vector;
    bool interrupt_only;
    size_t calls;
  } cases[] = {
      {true, 0, false, false, 6},
      {false, 0, false, false, 0},
      {false, 0x60, false, false, 0},
      {true, 0, true, false, 0},
      {true, 0, false, true, 0},
  };
  for (const auto& c : cases) {
    sim::Machine m;
    m.pc98 = c.pc98;
    init_settings();
    if (c.interrupt_only) {
      settings.key_interrupt = 0x60;
      settings.key_interrupt_only = 1;
    }
    sim::boot(m);
    if (c.vector_segment != 0) sim::memory()[0xDC * 4 + 3] = c.vector_segment;
    if (c.clear_vector)
      for (int i = 0; i < 4; ++i) sim::memory()[0xDC * 4 + i] = 0;
    exit_trap::run([] {
      begin_keys();
      exit_program(0);
    });
    EXPECT_EQ(sim::key_table_calls().size(), c.calls)
        << c.pc98 << c.vector_segment << c.clear_vector << c.interrupt_only;
  }
}

}  // namespace
