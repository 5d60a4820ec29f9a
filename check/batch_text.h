// Lines of a batch file as stored: which line ran the program, the tail it
// gave the program, where the line after it starts, and which line the
// interpreter reads from a given position. pick-sim, the check and the
// scenario table use them to set up a run and to report on it.
#pragma once

#include <stdint.h>

#include <string>

namespace sim {

// The number (from 1) of the first line whose first word is the program's
// base name from program_path, with or without ".EXE", in any case; a
// leading "@" is skipped. 0 when no line is.
long find_program_line(const std::string& contents, const std::string& program_path);

// The command tail that line (from 1), the one that runs the program,
// gives it: what follows the program's name, up to a redirection (<, >
// or |) or the line's end. "" for line 0.
std::string program_tail(const std::string& contents, long line);

// The offset of the line after line (from 1), or false when the file has
// fewer lines. Line 0 gives 0.
bool offset_after_line(const std::string& contents, long line, uint32_t* offset);

// Where the interpreter goes on from position: the number of the line that
// holds it and the text from it to the line end (CR LF, LF or Ctrl-Z cut
// off). False at or after the end of the file, or at a Ctrl-Z.
bool line_at(const std::string& contents, uint32_t position, long* line, std::string* text);

}  // namespace sim
