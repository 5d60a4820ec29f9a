// COMMAND.COM 4.00's reading of a batch file, for the check: what a line
// is to the interpreter (a label, or a command of so many bytes), where
// GOTO goes, and which commands end the run of an entry's lines. Each rule
// follows a routine of the MS-DOS 4.00 sources (CMD/COMMAND/TBATCH.ASM,
// TBATCH2.ASM); docs/pick-sim.md names them. Texts are one line of the
// file without its CR LF.
#pragma once

#include <string>

namespace sim {

// The bytes the interpreter counts between words (DELIM): blank, tab,
// comma, semicolon, equals sign.
bool is_command_delimiter(char c);

// The label a line holds: after delimiters a ':', delimiters, and then the
// name, up to a byte at or below the blank. False for any other line.
bool label_of(const std::string& text, std::string* name);

// The bytes the interpreter counts of a command line as ReadBat reads it:
// from the line's start, or from after its '@'; "%%" counts as one byte;
// "%0" to "%9" and "%NAME%" count as their values, which are known only on
// DOS and are taken as empty here (the '%' of "%NAME%" still counts). It
// keeps 127 bytes of a line and drops the rest.
long command_length(const std::string& text);

// GOTO's label as the file name parser makes it of GOTO's first word
// (leading separators and a drive skipped, letters in upper case): the
// bytes GOTO compares with a label's name.
struct GotoName {
  std::string written;   // the word as the file has it
  std::string name;      // the name in it as written: after separators and a drive
  std::string compared;  // what GOTO compares: the name's first 8 bytes, or with an extension more
  char stop = 0;         // the byte inside the word where the parser ended the name, 0 for none
};
GotoName goto_name(const std::string& word);

// True when GOTO with this name stops at a label of this name (label_of's).
bool goto_matches(const GotoName& name, const std::string& label);

// What a command line does to the flow of the batch file.
enum CommandKind { OTHER_COMMAND, GOTO_COMMAND, EXIT_COMMAND, REM_COMMAND, CALL_COMMAND };
struct Command {
  CommandKind kind = OTHER_COMMAND;
  bool conditional = false;  // under an IF
  bool internal = false;     // one of the interpreter's own commands
  std::string word;          // the command as written (a program's name, with any path)
  std::string argument;      // the rest of the line after the command and its delimiters
};
Command command_of(const std::string& text);

}  // namespace sim
