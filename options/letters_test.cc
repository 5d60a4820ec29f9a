// The option letters: their decoders and the settings they change.
#include "options/letters.h"

#include <gtest/gtest.h>

#include <string>

#include "base/program.h"
#include "base/settings.h"
#include "options/letter_table.h"
#include "options/options.h"
#include "tests/exit_trap.h"

namespace {

// Drives each option letter through apply_option and then reads the global settings to see what
// its decoder stored. Every test starts from a freshly booted core, and the loops call SetUp again
// because settings are shared and one case's value would otherwise leak into the next. A bad
// argument ends in option_error, which exits with code 1, so an application runs inside an exit
// trap that turns the exit into a return value. Tests that apply several letters without booting
// between them do so to check how later letters act on earlier ones.
class LettersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exit_trap::boot_core();
  }
  // The exit code of applying one letter (-1 when it was accepted).
  int apply(uint8_t letter, const char* argument) {
    // The lambda drops apply_option's result, so a letter the table does not hold would also give
    // -1 here; LetterTextAndTableAgree checks that result itself.
    return exit_trap::run([&] { apply_option(letter, argument, SOURCE_COMMAND_LINE); });
  }
};

TEST_F(LettersTest, PositiveNumbers) {
  struct Case {
    uint8_t letter;
    const char* argument;
    int code;
    // Compared only for accepted rows: decode_positive exits before the assignment, so a refused
    // number never reaches the setting. "32768" wraps to -32768 and is refused as not above 0.
    int16_t value;
  } cases[] = {
      {'r', "0", 1, 0},       {'c', "-2", 1, -2},     {'p', "x", 1, 0},
      {'p', "3abc", -1, 3},   {'s', " \t+4", -1, 4},  {'l', "65537", -1, 1},  // wraps at 16 bits
      {'m', "32768", 1, -32768},
  };
  for (auto& c : cases) {
    SetUp();
    EXPECT_EQ(apply(c.letter, c.argument), c.code) << c.letter << c.argument;
    // The last arm stands for 'm' alone; a case with another letter needs its own arm, or it would
    // read page_title_width.
    int16_t* field = c.letter == 'r' ? &settings.rows
                     : c.letter == 'c' ? &settings.columns
                     : c.letter == 'p' ? &settings.start_page
                     : c.letter == 's' ? &settings.row_step
                     : c.letter == 'l' ? &settings.title_width
                                       : &settings.page_title_width;
    if (c.code == -1) EXPECT_EQ(*field, c.value) << c.letter << c.argument;
  }
}

TEST_F(LettersTest, InterruptNumbersAndAx) {
  // Hexadecimal 0x60 is 6 * 16 = 96, and octal 0140 is 64 + 32 = 96.
  EXPECT_EQ(apply('i', "0x60"), -1);
  EXPECT_EQ(settings.key_interrupt, 96);
  EXPECT_EQ(apply('i', "0140"), -1);
  EXPECT_EQ(settings.key_interrupt, 96);
  // "-5" reads as 0 because of its sign, and "" and "x" hold no digits and read as 0 too, so these
  // fail the lower bound while "256" fails the upper.
  for (const char* bad : {"256", "0", "-5", "", "x"}) {
    SetUp();
    EXPECT_EQ(apply('i', bad), 1) << bad;
  }
  SetUp();
  apply('I', "96");
  // A plain -i replaces the number but does not clear the keys-only flag that -I set.
  apply('i', "97");
  EXPECT_EQ(settings.key_interrupt, 97);
  EXPECT_EQ(settings.key_interrupt_only, 1);
  apply('x', "-1");
  EXPECT_EQ(settings.key_interrupt_ax, 0);
  apply('x', "0xFFFF");
  EXPECT_EQ(settings.key_interrupt_ax, 65535);
  apply('x', "99999999999");  // saturates, then the low 16 bits
  EXPECT_EQ(settings.key_interrupt_ax, 0xFFFF);
}

TEST_F(LettersTest, OneLetterArguments) {
  // The stored value is the letter's place in the choices text, from 1: in "NA", n gives 1 and A
  // gives 2.
  EXPECT_EQ(apply('a', "n"), -1);
  EXPECT_EQ(settings.selector_keys, 1);
  EXPECT_EQ(apply('a', "A"), -1);
  EXPECT_EQ(settings.selector_keys, 2);
  EXPECT_EQ(apply('z', "h"), -1);
  EXPECT_EQ(settings.fill_order, 2);
  EXPECT_EQ(apply('z', "V"), -1);
  EXPECT_EQ(settings.fill_order, 1);
  for (const char* bad : {"NA", "", "x"}) EXPECT_EQ(apply('a', bad), 1) << bad;
  EXPECT_EQ(apply('z', "D"), 1);
}

TEST_F(LettersTest, Pairs) {
  // decode_pair stores each half as it reads it and checks the range last, so a refused "30,1000"
  // still leaves 30 and 1000 behind. An absent half keeps its value from SetUp, 20 or 5: ",7"
  // gives 20,7.
  struct Case {
    const char* argument;
    int code;
    int16_t column, row;
  } cases[] = {
      {"30", -1, 30, 5},     {",7", -1, 20, 7},  {"30,7", -1, 30, 7}, {"30;7", -1, 30, 7},
      {"", -1, 20, 5},       {"30,1000", 1, 30, 1000}, {"0,5", 1, 0, 5}, {"0", 1, 0, 5},
      {"30,7x", 1, 30, 7},   {"x", -1, 20, 5},  // one byte is skipped as the separator
  };
  for (auto& c : cases) {
    SetUp();
    // A refused pair may be stored in part: the origin as the run left it.
    std::string origin;
    int code = exit_trap::run(
        [&] { apply_option('L', c.argument, SOURCE_COMMAND_LINE); },
        [] {
          return std::to_string(settings.origin_column) + "," +
                 std::to_string(settings.origin_row);
        },
        &origin);
    EXPECT_EQ(code, c.code) << c.argument;
    EXPECT_EQ(origin, std::to_string(c.column) + "," + std::to_string(c.row)) << c.argument;
  }
  SetUp();
  apply('D', nullptr);
  // The argument is column then row, but the cursor address puts the row first, so "70,2" becomes
  // 2;70.
  apply('J', "70,2");
  EXPECT_STREQ(settings.page_no_goto, "\x1b[2;70H");
  EXPECT_EQ(settings.page_no_column, 70);
  EXPECT_EQ(settings.page_no_row, 2);
  apply('J', "999,999");
  EXPECT_STREQ(settings.page_no_goto, "\x1b[999;999H");
}

TEST_F(LettersTest, Attributes) {
  // \033 is octal, \27 decimal and \x1b hexadecimal, all 27. In \0abc the octal digits stop at
  // 'a', so a NUL is stored and hides the "abc" written after it.
  struct Case {
    const char* argument;
    std::string stored;
  } cases[] = {
      {"\\e[32m", "\x1b[32m"},   {"\\x1b[32m", "\x1b[32m"}, {"\\X1B[32m", "\x1b[32m"},
      {"\\033[32m", "\x1b[32m"}, {"\\27[32m", "\x1b[32m"},  {"\\0x1b[32m", "\x1b[32m"},
      {"\\0abc", ""},            {"a\\sb", "a b"},          {"\\E\\n\\\\", "En\\"},
      {"ab\\", "ab"},            {"\\x", ""},               {"\\\x81\x9c", "\x81\x9c"},
      {"\x81\x9c\x81", "\x81\x9c"}, {"\\255x", "\xff" "x"},
      {"a\\0\\255", "a"},          {"\\x0\\e[m", ""},
  };
  for (auto& c : cases) {
    SetUp();
    EXPECT_EQ(apply('e', c.argument), -1) << c.argument;
    EXPECT_EQ(std::string(settings.plain_title_attr), c.stored) << c.argument;
  }
  SetUp();
  EXPECT_EQ(apply('e', "\\256"), 1);
  EXPECT_EQ(sim::stderr_bytes(), "pick: command line option error ( -e \\256 )\r\n");
  // A NUL from an escape ends the stored text, not the checking after it.
  for (const char* bad : {"\\0\\256", "a\\x00\\0400", "\\00\\x100", "\\0\\e\\0x1ff"}) {
    SetUp();
    EXPECT_EQ(apply('e', bad), 1) << bad;
    EXPECT_EQ(sim::stderr_bytes(), std::string("pick: command line option error ( -e ") + bad + " )\r\n");
  }
}

TEST_F(LettersTest, AttributeLongerThanWorkAreaIsCut) {
  std::string text(300, 'a');
  EXPECT_EQ(apply('B', text.c_str()), -1);
  EXPECT_EQ(std::string(settings.screen_init_seq), std::string(255, 'a'));
  // After 254 bytes only one place is left before the NUL's, so the two-byte character is dropped
  // whole.
  std::string pairs = std::string(254, 'a') + "\x81\x9c";
  apply('B', pairs.c_str());
  EXPECT_EQ(std::string(settings.screen_init_seq), std::string(254, 'a'));  // no half pair
}

TEST_F(LettersTest, MarkersAndTemplates) {
  // Markers decode \s and \t, while templates keep their backslashes: "%d\s" is stored as it
  // stands.
  struct Case {
    uint8_t letter;
    const char* argument;
    std::string stored;
  } cases[] = {
      {'T', "\\sREM", " REM"},      {'T', "REM\\s", "REM "},    {'T', "a\\tb", "a\tb"},
      {'T', "\\\\x\\q", "\\xq"},    {'T', "ab\\", "ab"},        {'P', "\x81\x9c\x81", "\x81\x9c"},
      {'P', "\\\x81\x9c", "\x81\x9c"},
      {'U', "a\tb", "a b"},          {'U', "a\x1b[m", "a"},      {'H', "%d\\s", "%d\\s"},
  };
  for (auto& c : cases) {
    SetUp();
    EXPECT_EQ(apply(c.letter, c.argument), -1);
    const char* field = c.letter == 'T'   ? settings.title_marker
                        : c.letter == 'P' ? settings.page_marker
                        : c.letter == 'U' ? settings.page_no_template
                                          : settings.cursor_mark_template;
    EXPECT_EQ(std::string(field), c.stored) << c.argument;
  }
  std::string long_template(300, 't');
  apply('h', long_template.c_str());
  EXPECT_EQ(std::string(settings.plain_mark_template), std::string(256, 't'));
}

TEST_F(LettersTest, PresetsAndLaterOverrides) {
  apply('D', nullptr);
  apply('T', "REM ");
  EXPECT_STREQ(settings.title_marker, "REM ");
  EXPECT_STREQ(settings.page_marker, "\x81\x9c\x81\x9c");
  EXPECT_STREQ(settings.page_no_goto, "\x1b[1;61H");
  EXPECT_STREQ(settings.plain_title_attr, "\x1b[37m");
  EXPECT_STREQ(settings.screen_exit_seq, "\x1b[m");  // -D leaves the screen pair alone
  apply('N', nullptr);
  apply('F', nullptr);
  EXPECT_STREQ(settings.screen_init_seq, "\x1b[1v");
  EXPECT_STREQ(settings.screen_exit_seq, "\x1b[m\x1b[0v");
}

TEST_F(LettersTest, FlagsAndVersion) {
  // A null argument is fine here, since these rows only write 1 or 0; G and S are the two that
  // write 0.
  for (char letter : std::string("QGSdXWoOZ")) apply((uint8_t)letter, nullptr);
  EXPECT_EQ(settings.always_show_page_no, 1);
  EXPECT_EQ(settings.cross_page_moves, 0);
  EXPECT_EQ(settings.messages_on, 0);
  EXPECT_EQ(settings.select_on_key, 1);
  EXPECT_EQ(settings.escape_disabled, 1);
  EXPECT_EQ(settings.space_not_select, 1);
  EXPECT_EQ(settings.jump_to_end, 1);
  EXPECT_EQ(settings.list_only, 1);
  EXPECT_EQ(settings.scan_only, 1);
  // -S has already turned messages off, so this also shows that the version line does not depend
  // on them. The exact comparison proves that the flags before it printed nothing.
  apply('V', nullptr);  // whatever messages_on says
  EXPECT_EQ(sim::stderr_bytes(), "pick.exe Version 1.3\r\n");
}

// The text getopt_next is given, letter for letter as the manual tables
// them, and a table that holds exactly those letters.
TEST_F(LettersTest, LetterTextAndTableAgree) {
  // Order counts as well as content: a row added to or moved in the option table must be matched
  // here.
  const std::string text = "j:E:e:K:k:g:B:b:U:u:J:L:P:T:H:h:s:c:C:r:l:m:p:a:I:i:x:z:QGSdNFDXWoOZV";
  EXPECT_EQ(option_letters(), text);
  for (int b = 1; b < 256; ++b) {
    bool listed = b != ':' && text.find((char)b) != std::string::npos;
    // For the last letter, V, the index equals the text's length, where std::string yields a NUL,
    // so it counts as taking no argument.
    bool takes = listed && text[text.find((char)b) + 1] == ':';
    exit_trap::boot_core();
    // A letter with an argument gets one that its decoder accepts.
    const char* argument = !takes ? nullptr : b == 'a' ? "N" : b == 'z' ? "V" : "1";
    int code = exit_trap::run([&] {
      // Compares the returned bool, because an unknown letter returns false without exiting and
      // the exit code alone would not show it.
      EXPECT_EQ(apply_option((uint8_t)b, argument, SOURCE_COMMAND_LINE), listed)
          << "letter " << b;
    });
    EXPECT_EQ(code, -1) << "letter " << b;
  }
}

}  // namespace
