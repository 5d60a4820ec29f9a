// The option scanner, traced over word lists: each row shows what the calls
// returned until the options were over, and where the scan stopped.
#include "options/getopt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Q" no argument, "p:" one argument, as in the program's own letter text.
const char LETTERS[] = "p:QGx:";

std::string trace(std::vector<std::string> args) {
  std::vector<char*> words;
  static std::string word0 = "PICK";
  words.push_back(word0.data());
  for (auto& a : args) words.push_back(a.data());
  words.push_back(nullptr);
  int16_t count = (int16_t)(words.size() - 1);
  getopt_reset();
  std::string out;
  for (int guard = 0; guard < 50; ++guard) {
    int16_t c = getopt_next(count, words.data(), LETTERS);
    if (c == -1) break;
    if (c == '?') {
      out += "ERR(" + std::to_string(option_index) + ")";
      break;
    }
    out += std::string("OPT(") + (char)c;
    if (option_argument != nullptr) out += std::string(",") + option_argument;
    out += ")";
  }
  return out + "END(" + std::to_string(option_index) + ")";
}

TEST(GetoptTest, TracesWordLists) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{}, "END(1)"},
      {{"-Q", "-p", "3"}, "OPT(Q)OPT(p,3)END(4)"},
      {{"-QG"}, "OPT(Q)OPT(G)END(2)"},
      {{"-Qp3"}, "OPT(Q)OPT(p,3)END(2)"},
      {{"-p", "-Q"}, "OPT(p,-Q)END(3)"},  // an argument may begin with '-'
      {{"-Q", "name", "-G"}, "OPT(Q)END(2)"},
      {{"-", "x"}, "END(1)"},             // "-" is the first name
      {{"--", "-Q"}, "END(2)"},           // "--" is consumed
      {{"--anything", "-Q"}, "END(2)"},
      {{"-p"}, "ERR(2)END(2)"},                 // missing argument: index at the count
      {{"-Qy"}, "OPT(Q)ERR(1)END(1)"},          // the word that holds the bad letter
      {{"-:"}, "ERR(1)END(1)"},
      {{"-QG", "-x", "7", "rest"}, "OPT(Q)OPT(G)OPT(x,7)END(4)"},
  };
  for (auto& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(trace(c.args), c.expected) << joined;
  }
}

}  // namespace
