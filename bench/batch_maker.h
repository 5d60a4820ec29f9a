// Generated batch files for the benchmarks and the DOS size search: an
// option line, page-title lines, entry lines and the commands between them,
// in the shape a real menu batch file has. Host C++; only bench/ uses it.
#pragma once

#include <stdio.h>

#include <string>

namespace batch_maker {

// Shape of a generated file. Every group is a page-title line followed by
// `entries_per_group` entries, each entry followed by `commands` lines; with
// the option line's capacity of 20, a group of 30 makes one automatic break.
struct Shape {
  std::string option_line = ":PICK = -c 2 -P ::";
  int entries_per_group = 30;
  int commands = 2;  // lines after each entry ("ECHO n", "GOTO END")
};

// A batch file of exactly `lines` lines, each ended by CR LF.
inline std::string make(long lines, const Shape& shape = Shape()) {
  std::string out;
  long made = 0;
  auto line = [&](const std::string& text) {
    if (made >= lines) return;
    out += text;
    out += "\r\n";
    ++made;
  };
  line("ECHO OFF");
  line(shape.option_line);
  line("PICK");
  line("GOTO END");
  long entry = 0;
  for (long group = 1; made < lines; ++group) {
    line("::Group " + std::to_string(group));
    for (int i = 0; i < shape.entries_per_group && made < lines; ++i) {
      ++entry;
      line("REM Entry " + std::to_string(entry) + " of group " + std::to_string(group));
      for (int c = 0; c < shape.commands; ++c)
        line(c == 0 ? "ECHO " + std::to_string(entry) : "GOTO END");
    }
  }
  return out;
}

// A batch file with `entries` entry lines, each entry followed by
// `commands` lines, under the given option line; no page-title lines.
inline std::string make_entries(long entries, const std::string& option_line,
                                int commands = 2) {
  std::string out = "ECHO OFF\r\n" + option_line + "\r\nPICK\r\nGOTO END\r\n";
  for (long i = 1; i <= entries; ++i) {
    out += "REM Entry " + std::to_string(i) + "\r\n";
    for (int c = 0; c < commands; ++c)
      out += c == 0 ? "ECHO " + std::to_string(i) + "\r\n" : std::string("GOTO END\r\n");
  }
  out += ":END\r\n";
  return out;
}

inline bool write_file(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace batch_maker
