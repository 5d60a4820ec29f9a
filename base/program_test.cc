// The program's own names, taken from its path.
#include "base/program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgramNamesTest, FromPaths) {
  struct Case {
    const char* path;
    const char* name;
    const char* key;
  } cases[] = {
      {"A:\\TOOLS\\PICK.EXE", "pick", "PICK"},
      {"pick", "pick", "PICK"},
      {"C:Menu.Exe", "menu", "MENU"},
      {"/usr/bin/Pick.exe.old", "pick", "PICK"},
      {"C:\\\x83\x5cX.EXE", "\x83\x5cx", "\x83\x5cX"},  // 0x5C second byte is no separator
      {"C:\\ABCDEFGHIJKLMNOPQ.EXE", "abcdefghijklm", "ABCDEFGHIJKLM"},  // 13 bytes at most
  };
  for (auto& c : cases) {
    derive_program_names(c.path);
    EXPECT_STREQ(program_name, c.name) << c.path;
    EXPECT_STREQ(program_key, c.key) << c.path;
  }
}

}  // namespace
