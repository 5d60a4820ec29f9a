// Word splitting and the option sources.
#include "options/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "tests/exit_trap.h"

namespace {

// Checks word splitting by itself, then the whole path from an option text through split_words and
// parse_options to the settings, the returned index or the error message. The environment tests
// boot a machine with variables of their own and enter through options_from_environment.
// split_words works in place and its words point into the text, so the buffer must outlive them:
// this helper copies the words out before its buffer goes, and the fixture keeps buffer and words
// as members.
std::vector<std::string> split(const std::string& text) {
  std::string buffer = text;
  std::vector<char*> words(WORD_SLOTS + 1, nullptr);
  static char word0[] = "PICK";
  int16_t n = split_words(buffer.data(), word0, words.data());
  EXPECT_EQ(words[n], nullptr) << "end mark after the last word";
  std::vector<std::string> out;
  for (int16_t i = 1; i < n; ++i) out.push_back(words[i]);
  return out;
}

TEST(SplitWordsTest, Examples) {
  // A closing quote ends its word, so 'a b'c makes two. An opening quote after other bytes also
  // ends the word, and the next one begins inside the quote: -T'REM ' splits like -T 'REM '. A
  // backslash is dropped only before a quote character, so a\b keeps it.
  struct Case {
    std::string text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"-Q  -p 3", {"-Q", "-p", "3"}},
      {" \t-Q\t", {"-Q"}},
      {"-T 'REM '", {"-T", "REM "}},
      {"-T'REM '", {"-T", "REM "}},
      {"'a b'c", {"a b", "c"}},
      {"-P ''", {"-P", ""}},
      {"a\\b", {"a\\b"}},
      {"'it\\'s'", {"it's"}},
      {"\"a b\"c", {"a b", "c"}},
      {"\"it\\\"s\"", {"it\"s"}},
      {"\"a 'b' c\"", {"a 'b' c"}},
      {"'unclosed quote", {"unclosed quote"}},
      {"x'  y'", {"x", "  y"}},           // the quote ends x and stays open
      {"\x83\x5c\\'", {"\x83\x5c'"}},      // second byte 0x5C is no backslash
      {"\x83\x5c x", {"\x83\x5c", "x"}},
      {"'\x82 b'", {"\x82", "b"}},  // lead byte + blank ends the word inside a quote
      {"\x82", {"\x82"}},
  };
  for (auto& c : cases) EXPECT_EQ(split(c.text), c.words) << c.text;
}

// Word 0 takes one of the 255 places, which leaves w0 to w253; the rest of the text is not read.
TEST(SplitWordsTest, StopsAt254Words) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "w" + std::to_string(i) + " ";
  std::vector<std::string> words = split(text);
  ASSERT_EQ(words.size(), 254u);
  EXPECT_EQ(words.back(), "w253");
}

class OptionSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exit_trap::boot_core();
  }
  // Word 0 is the program's name, so the returned index counts from it and the first word of text
  // is 1. A later call may replace the buffer, since the decoders store numbers or copies and no
  // pointer into it.
  int16_t parse(const std::string& text, const char* source) {
    buffer_ = text;
    words_.assign(WORD_SLOTS + 1, nullptr);
    int16_t n = split_words(buffer_.data(), program_name, words_.data());
    return parse_options(n, words_.data(), source);
  }
  std::string buffer_;
  std::vector<char*> words_;
};

// A source changes only the settings whose letters it holds: -r 7 replaces the 5, while -c 2 stays
// until the batch file's -c 3.
TEST_F(OptionSourcesTest, LaterSourceOverrides) {
  parse("-r 5 -c 2 -Q", SOURCE_ENVIRONMENT);
  parse("-r 7", SOURCE_COMMAND_LINE);
  EXPECT_EQ(settings.rows, 7);
  EXPECT_EQ(settings.columns, 2);
  EXPECT_EQ(settings.always_show_page_no, 1);
  parse("-c 3", SOURCE_BATCH_FILE);
  EXPECT_EQ(settings.columns, 3);
  EXPECT_EQ(settings.rows, 7);
}

TEST_F(OptionSourcesTest, ReturnsFirstName) {
  // The words are 0 the program, 1 -Q, 2 name and 3 -G. In the cases below, "--" is passed over
  // and makes -Q a name, a lone "-" is itself a name, and -QG is one word with two letters, so 2
  // is the end of the words.
  EXPECT_EQ(parse("-Q name -G", SOURCE_COMMAND_LINE), 2);
  EXPECT_EQ(settings.cross_page_moves, 1);  // -G is a name here
  EXPECT_EQ(parse("-- -Q", SOURCE_COMMAND_LINE), 2);
  EXPECT_EQ(parse("- x", SOURCE_COMMAND_LINE), 1);
  EXPECT_EQ(parse("-QG", SOURCE_COMMAND_LINE), 2);
}

TEST_F(OptionSourcesTest, ErrorsNameTheWord) {
  // An unknown letter or a missing argument is reported by parse_options, with a backspace (0x08)
  // for the letter and the whole word after it. An argument that a decoder refuses is reported
  // with its own letter.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"-p", "pick: command line option error ( -\b -p )\r\n"},
      {"-Qy", "pick: command line option error ( -\b -Qy )\r\n"},
      {"-Q -y name", "pick: command line option error ( -\b -y )\r\n"},
      {"-r 0", "pick: command line option error ( -r 0 )\r\n"},
      {"-a NA", "pick: command line option error ( -a NA )\r\n"},
      {"-S -r 0", ""},  // -S silences what comes after it
  };
  for (auto& c : cases) {
    SetUp();
    int code = exit_trap::run([&] { parse(c.text, SOURCE_COMMAND_LINE); });
    EXPECT_EQ(code, 1) << c.text;
    EXPECT_EQ(sim::stderr_bytes(), c.message) << c.text;
  }
}

TEST_F(OptionSourcesTest, EnvironmentOptionsIgnoreTrailingWords) {
  sim::Machine machine;
  machine.environment_from_process = false;
  machine.environment["PICK"] = "-Q name -G";
  machine.environment["pick"] = "-c 9";  // the name must match exactly
  // The variables are set before this boot, which replaces the one made by SetUp.
  sim::boot(machine);
  options_from_environment();
  EXPECT_EQ(settings.always_show_page_no, 1);
  EXPECT_EQ(settings.cross_page_moves, 1);
  // Still the starting value, so the -c 9 of the lower-case variable was not applied.
  EXPECT_EQ(settings.columns, 1);
}

TEST_F(OptionSourcesTest, EnvironmentErrorNamesItsSource) {
  sim::Machine machine;
  machine.environment_from_process = false;
  // "x" has no digits and reads as 0, which decode_positive refuses.
  machine.environment["PICK"] = "-c x";
  sim::boot(machine);
  EXPECT_EQ(exit_trap::run([] { options_from_environment(); }), 1);
  EXPECT_EQ(sim::stderr_bytes(), "pick: environment strings option error ( -c x )\r\n");
}

TEST_F(OptionSourcesTest, LongMessageIsCutButEndsItsLine) {
  sim::Machine machine;
  machine.environment_from_process = false;
  machine.environment["PICK"] = "-c " + std::string(700, 'x');
  sim::boot(machine);
  EXPECT_EQ(exit_trap::run([] { options_from_environment(); }), 1);
  std::string head = "pick: environment strings option error ( -c ";
  // The x's fill what the head leaves of MESSAGE_SIZE - 2 bytes, and the line end takes the last
  // two. The closing " )" is lost in the cut.
  EXPECT_EQ(sim::stderr_bytes(), head + std::string(MESSAGE_SIZE - 2 - head.size(), 'x') + "\r\n");
}

}  // namespace
