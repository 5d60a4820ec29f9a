// COMMAND.COM 4.00's reading of a batch file's lines. The routines named
// are those of the MS-DOS 4.00 sources: ReadBat and GOTO (CMD/COMMAND),
// $IF (TBATCH2.ASM), COMTAB (TDATA.ASM), and the file name parser that GOTO
// takes its label from, MakeFcb (DOS/FCB.ASM).
#include "check/command_com.h"

#include <string.h>

#include "check/sjis.h"

namespace sim {

namespace {

const size_t NONE = std::string::npos;

// COMTAB: the interpreter's own commands, which no program of that name
// beside the batch file replaces.
const char* const INTERNAL[] = {"DIR",   "CALL",  "CHCP",   "RENAME", "REN",   "ERASE",  "DEL",
                                "TYPE",  "REM",   "COPY",   "PAUSE",  "DATE",  "TIME",   "VER",
                                "VOL",   "CD",    "CHDIR",  "MD",     "MKDIR", "RD",     "RMDIR",
                                "BREAK", "VERIFY", "SET",   "PROMPT", "PATH",  "EXIT",   "CTTY",
                                "ECHO",  "GOTO",  "SHIFT",  "IF",     "FOR",   "CLS",    "TRUENAME"};

// The bytes that end a name in MakeFcb (its CharType table): these, the
// control bytes and the blank.
bool ends_file_name(unsigned char c) { return c <= ' ' || strchr(".\"/\\[]:<|>+=;,", c) != nullptr; }

// MakeFcb's one-time separator, skipped once before a name.
bool is_fcb_separator(char c) { return c != '\0' && strchr(":<|>+=;, \t", c) != nullptr; }

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 32) : c; }

size_t skip_delimiters(const std::string& text, size_t i) {
  while (i < text.size() && is_command_delimiter(text[i])) ++i;
  return i;
}

// A word of a command line: up to a delimiter, the switch character or a
// redirection.
size_t word_end(const std::string& text, size_t i) {
  while (i < text.size() && !is_command_delimiter(text[i]) && strchr("/<>|", text[i]) == nullptr) ++i;
  return i;
}

// MakeFcb's name field of at most width bytes from text[*i], in upper case
// (a double-byte character kept as it stands, and blanked when it would
// straddle the field's end), padded with blanks; the bytes beyond the width
// are passed over up to the name's end.
std::string fcb_field(const std::string& text, size_t* i, size_t width) {
  std::string field;
  while (*i < text.size() && !ends_file_name((unsigned char)text[*i])) {
    unsigned char c = (unsigned char)text[*i];
    if (field.size() >= width) {
      ++*i;
      continue;
    }
    if (c == '*') {
      field.append(width - field.size(), '?');
      ++*i;
      continue;
    }
    if (sjis_lead(c) && *i + 1 < text.size()) {
      if (field.size() + 1 == width) {
        field += ' ';
      } else {
        field += text.substr(*i, 2);
      }
      *i += 2;
      continue;
    }
    field += upper_ascii((char)c);
    ++*i;
  }
  field.resize(width, ' ');
  return field;
}

// A line of the $IF table: the word, then a delimiter.
bool keyword_at(const std::string& text, size_t i, const char* keyword) {
  size_t n = strlen(keyword);
  if (i + n > text.size()) return false;
  for (size_t k = 0; k < n; ++k)
    if (upper_ascii(text[i + k]) != keyword[k]) return false;
  return i + n < text.size() && is_command_delimiter(text[i + n]);
}

// Past an IF's condition ($IF), at the command it guards; NONE for a
// condition the interpreter refuses ("Syntax error").
size_t after_condition(const std::string& text, size_t i) {
  i = skip_delimiters(text, i);
  while (keyword_at(text, i, "NOT")) i = skip_delimiters(text, i + 3);
  for (const char* keyword : {"ERRORLEVEL", "EXIST"}) {
    if (!keyword_at(text, i, keyword)) continue;
    i = skip_delimiters(text, i + strlen(keyword));
    while (i < text.size() && !is_command_delimiter(text[i])) ++i;
    return i < text.size() ? skip_delimiters(text, i) : NONE;
  }
  // string==string: the first string ends at a delimiter; the "==" is
  // looked for after it, the second string ends at a delimiter.
  while (i < text.size() && !is_command_delimiter(text[i])) ++i;
  while (i < text.size() && text[i] != '=') ++i;
  if (i + 1 >= text.size() || text[i + 1] != '=') return NONE;
  i = skip_delimiters(text, i + 2);
  if (i >= text.size()) return NONE;
  while (i < text.size() && !is_command_delimiter(text[i])) ++i;
  return i < text.size() ? skip_delimiters(text, i) : NONE;
}

}  // namespace

bool is_command_delimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

bool label_of(const std::string& text, std::string* name) {
  size_t i = skip_delimiters(text, 0);
  if (i >= text.size() || text[i] != ':') return false;
  i = skip_delimiters(text, i + 1);
  size_t start = i;
  while (i < text.size() && (unsigned char)text[i] > ' ') ++i;
  *name = text.substr(start, i - start);
  return true;
}

long command_length(const std::string& text) {
  // ReadBat seeks back to the line's start unless the line begins with '@',
  // after which it reads on.
  size_t at = skip_delimiters(text, 0);
  size_t k = at < text.size() && text[at] == '@' ? at + 1 : 0;
  long count = 0;
  while (k < text.size()) {
    ++count;
    if (text[k] != '%') {
      ++k;
      continue;
    }
    if (k + 1 >= text.size()) break;
    char next = text[k + 1];
    if (next == '%') {
      k += 2;
    } else if (next >= '0' && next <= '9') {
      --count;  // the parameter's value stands for "%N"
      k += 2;
    } else {
      size_t close = text.find('%', k + 1);
      if (close == NONE) {
        count += (long)(text.size() - k - 1);  // no closing '%': the rest as it stands
        break;
      }
      k = close + 1;
    }
  }
  return count;
}

GotoName goto_name(const std::string& word) {
  GotoName g;
  g.written = word.substr(0, word_end(word, 0));
  size_t i = 0;
  while (i < word.size() && (word[i] == ' ' || word[i] == '\t')) ++i;
  if (i < word.size() && is_fcb_separator(word[i])) ++i;
  while (i < word.size() && (word[i] == ' ' || word[i] == '\t')) ++i;
  if (i + 1 < word.size() && word[i + 1] == ':' && !ends_file_name((unsigned char)word[i]) &&
      !sjis_lead((unsigned char)word[i]))
    i += 2;  // a drive
  size_t name_start = i;
  std::string fcb = fcb_field(word, &i, 8);
  std::string extension(3, ' ');
  if (i < word.size() && word[i] == '.') {
    ++i;
    extension = fcb_field(word, &i, 3);
  }
  // GOTO compares the FCB's name and extension up to their first blank.
  fcb += extension;
  size_t blank = fcb.find(' ');
  g.compared = fcb.substr(0, blank == NONE ? fcb.size() : blank);
  g.name = word.substr(name_start, word_end(word, name_start) - name_start);
  size_t name_end = name_start;
  while (name_end < word.size() && !ends_file_name((unsigned char)word[name_end])) ++name_end;
  if (name_end < name_start + g.name.size()) g.stop = word[name_end];
  return g;
}

bool goto_matches(const GotoName& name, const std::string& label) {
  const std::string& want = name.compared;
  // Past the label's name the line holds a blank or its CR.
  auto at = [&label](size_t j) { return j < label.size() ? (unsigned char)label[j] : (unsigned char)'\r'; };
  size_t k = 0, j = 0;
  while (k < want.size()) {
    unsigned char c = at(j++);
    unsigned char w = (unsigned char)want[k++];
    if (sjis_lead(c)) {
      // Both bytes of a double-byte character as they stand; one that the
      // count ends inside of matches nothing.
      if (c != w || k == want.size()) return false;
      if (at(j++) != (unsigned char)want[k++]) return false;
      continue;
    }
    if ((c | 0x20) != w && ((c | 0x20) - 0x20) != w) return false;
  }
  // A name shorter than 8 bytes must be the label's whole name.
  return want.size() >= 8 || at(j) <= ' ';
}

Command command_of(const std::string& text) {
  Command c;
  size_t i = skip_delimiters(text, 0);
  if (i < text.size() && text[i] == '@') ++i;
  for (;;) {
    i = skip_delimiters(text, i);
    if (!keyword_at(text, i, "IF")) break;
    c.conditional = true;
    i = after_condition(text, i + 2);
    if (i == NONE) return Command();
  }
  size_t end = word_end(text, i);
  c.word = text.substr(i, end - i);
  size_t name_end = i;
  std::string name = fcb_field(text, &name_end, 8);
  name = name.substr(0, name.find(' '));
  bool drive = c.word.size() > 1 && c.word[1] == ':';
  for (const char* command : INTERNAL)
    if (!drive && name == command) c.internal = true;
  if (c.internal) {
    if (name == "GOTO") c.kind = GOTO_COMMAND;
    if (name == "EXIT") c.kind = EXIT_COMMAND;
    if (name == "REM") c.kind = REM_COMMAND;
    if (name == "CALL") c.kind = CALL_COMMAND;
    // The internal command ends where its name does ("ECHO." is ECHO).
    end = name_end;
  }
  c.argument = text.substr(skip_delimiters(text, end));
  return c;
}

}  // namespace sim
