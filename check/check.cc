// pick-sim --check. Three readings of the file: its bytes (encoding, line
// ends), the core's scan and layout on the simulated machine (entries,
// pages, the option lines, titles on the screen, and the heap that the DOS
// builds would need for them; check/core_trace.h), and COMMAND.COM's
// reading of the lines (where an entry's commands end, GOTO and its labels;
// check/command_com.h).
#include "check/check.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "menu/model.h"
#include "options/getopt.h"
#include "options/letter_table.h"
#include "options/options.h"
#include "check/check_memory.h"
#include "check/check_texts.h"
#include "check/command_com.h"
#include "check/core_trace.h"
#include "check/dos_text.h"
#include "check/sjis.h"

namespace sim {

namespace {

// --- the file's lines ------------------------------------------------------

struct Line {
  size_t start;      // offset of its first byte
  std::string text;  // without CR LF
  bool lf;           // ends in a line feed
};

// The lines up to a Ctrl-Z, which ends the file for pick and COMMAND.COM.
std::vector<Line> split_lines(const std::string& bytes, size_t end) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < end) {
    size_t lf = bytes.find('\n', start);
    bool has_lf = lf != std::string::npos && lf < end;
    size_t stop = has_lf ? lf : end;
    std::string text = bytes.substr(start, stop - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back({start, text, has_lf});
    start = has_lf ? lf + 1 : end;
  }
  return lines;
}

// The number (from 1) of the line that holds offset.
long line_of(const std::vector<Line>& lines, size_t offset) {
  size_t low = 0, high = lines.size();
  while (high - low > 1) {
    size_t mid = (low + high) / 2;
    if (lines[mid].start <= offset) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return (long)low + 1;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// ASCII letters in upper case; the pairs of Shift-JIS kept as they stand.
std::string upper(const std::string& s) {
  std::string u;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = (unsigned char)s[i];
    if (sjis_lead(c) && i + 1 < s.size()) {
      u += s.substr(i++, 2);
      continue;
    }
    u += (char)(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return u;
}

std::string number(long n) { return std::to_string(n); }

std::string grouped(long n) {
  std::string s = std::to_string(n), out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && (s.size() - i) % 3 == 0) out += ',';
    out += s[i];
  }
  return out;
}

// A text as the DOS console shows it: a backspace moves back over the byte
// before it, which the next byte then overwrites (pick's option messages
// hold one).
std::string as_console_shows(const std::string& text) {
  std::string out;
  size_t at = 0;
  for (char c : text) {
    if (c == '\b') {
      if (at > 0) --at;
      continue;
    }
    if (at < out.size()) {
      out[at] = c;
    } else {
      out += c;
    }
    ++at;
  }
  return out;
}

// The UTF-8 of a file written in UTF-8, readable: a byte that is no UTF-8
// (a title cut inside a character) becomes U+FFFD.
std::string utf8_readable(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    uint32_t c;
    size_t n = utf8_char(bytes, i, &c);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out += bytes.substr(i, n);
      i += n;
    }
  }
  return out;
}

// The first n characters of UTF-8 text.
std::string first_characters(const std::string& utf8, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < utf8.size(); ++k) {
    ++i;
    while (i < utf8.size() && ((unsigned char)utf8[i] & 0xC0) == 0x80) ++i;
  }
  return utf8.substr(0, i);
}

// The text after the marker of a title line as pick reads it.
std::string title_in_line(const std::string& text, const std::string& marker) {
  std::string t;
  for (char c : text)
    if (c != '\r') t += c;
  size_t i = 0;
  while (i < t.size() && is_blank(t[i])) ++i;
  return i + marker.size() <= t.size() ? t.substr(i + marker.size()) : "";
}

// The options of an option line as the scanner takes them: after ':',
// blanks, the key in any case, blanks, '=' and blanks. False for a line
// that is none.
bool option_text_of(const std::string& text, const std::string& key, std::string* options) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (i >= text.size() || text[i] != ':') return false;
  ++i;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (upper(text.substr(i, key.size())) != key) return false;
  i += key.size();
  while (i < text.size() && is_blank(text[i])) ++i;
  if (i >= text.size() || text[i] != '=') return false;
  ++i;
  while (i < text.size() && is_blank(text[i])) ++i;
  *options = text.substr(i);
  return true;
}

// The words pick's own splitting makes of an option text.
std::vector<std::string> option_words(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  char* words[WORD_SLOTS];
  char word0[] = "";
  int16_t count = split_words(buffer.data(), word0, words);
  std::vector<std::string> out;
  for (int16_t i = 1; i < count; ++i) out.push_back(words[i]);
  return out;
}

// The index (into words, from 0) of the first word that the options stop
// at, as parse_options finds it; at a letter it does not know, where it
// would refuse them (pick applied the line, so only a misreading here
// gives one).
size_t first_non_option(const std::vector<std::string>& words) {
  std::vector<std::string> copy = words;
  std::vector<char*> list;
  char word0[] = "";
  list.push_back(word0);
  for (std::string& w : copy) list.push_back(&w[0]);
  list.push_back(nullptr);
  getopt_reset();
  for (int16_t c; (c = getopt_next((int16_t)(list.size() - 1), list.data(), option_letters())) > 0;)
    if (c == '?') break;
  return option_index > 0 ? (size_t)option_index - 1 : 0;
}

std::string joined(const std::vector<std::string>& words, size_t from) {
  std::string out;
  for (size_t i = from; i < words.size(); ++i) out += (out.empty() ? "" : " ") + words[i];
  return out;
}

// The entries of the menu in order, with their lines.
struct MenuEntryAt {
  MenuEntry* entry;
  MenuPage* page;
  long line;
  long number;  // from 1
};

std::vector<MenuEntryAt> menu_entries(const std::vector<Line>& lines) {
  std::vector<MenuEntryAt> all;
  long n = 0;
  for (MenuPage* p : ring_pages())
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next)
      all.push_back({e, p, e->batch_position > 0 ? line_of(lines, e->batch_position - 1) : 1, ++n});
  return all;
}

// Where an entry stands: its cursor address, "\e[row;colH".
bool entry_place(const MenuEntry* e, long* row, long* column) {
  return e->cursor_address != nullptr && sscanf(e->cursor_address, "\x1b[%ld;%ldH", row, column) == 2;
}

// --- the checks ------------------------------------------------------------

class Checker {
 public:
  explicit Checker(const CheckRequest& r) : request(r), bytes(r.contents) {}

  CheckStatus run(std::string* report);

 private:
  const CheckRequest& request;
  const std::string& bytes;
  std::vector<Finding> findings;
  std::vector<Line> lines;
  size_t ctrl_z = std::string::npos;
  bool utf8 = false;       // the file is UTF-8: its texts are quoted as such
  long program_line = 0;   // the line that runs pick, 0 for none
  CoreTrace trace;
  std::map<long, size_t> kept_ends;  // lines pick read only in part: where its reading stopped
  std::set<long> pick_lines;         // page titles and option lines: labels of pick's own
  std::vector<long> option_lines;    // the option lines pick applied
  std::set<std::string> beside;      // the names in the batch file's folder, in upper case
  std::string memory_summary;

  void add(long line, Kind kind, std::vector<std::string> args = {}) {
    findings.push_back({line, kind, std::move(args)});
  }

  // A text of the file for the report: as UTF-8 for a file in UTF-8, from
  // Shift-JIS otherwise; control bytes as '?'.
  std::string quote(const std::string& text) const {
    std::string out = utf8 ? utf8_readable(text) : sjis_to_utf8(text);
    for (char& c : out)
      if ((unsigned char)c < 0x20 || c == 0x7F) c = '?';
    return out;
  }

  // What pick kept of a line: up to where its reading stopped, carriage
  // returns dropped (pick's reader drops every one).
  std::string kept_text(long line) const {
    const Line& l = lines[(size_t)line - 1];
    auto it = kept_ends.find(line);
    size_t end = it == kept_ends.end() ? l.start + l.text.size() : it->second;
    std::string t;
    for (size_t i = l.start; i < end; ++i)
      if (bytes[i] != '\r') t += bytes[i];
    return t;
  }

  void find_kept_ends();
  void list_beside();
  bool runs_batch_beside(const std::string& word) const;
  void check_bytes();
  void check_core();
  void check_options();
  void check_commands();
  void check_layout();
  void check_memory();
};

void Checker::find_kept_ends() {
  for (int32_t offset : trace.reads) {
    long line = line_of(lines, (size_t)offset);
    if ((size_t)line > lines.size() || (size_t)offset <= lines[(size_t)line - 1].start) continue;
    if (kept_ends.count(line) == 0) kept_ends[line] = (size_t)offset;
  }
}

void Checker::list_beside() {
  for (const std::string& name : request.beside) beside.insert(upper(name));
}

// True when a command that no internal command is runs a batch file beside
// this one: NAME.BAT as written, or NAME with no NAME.COM or NAME.EXE to
// come before it. Without CALL, COMMAND.COM leaves this batch file for it.
bool Checker::runs_batch_beside(const std::string& word) const {
  if (word.empty() || word.find_first_of("\\/:") != std::string::npos) return false;
  std::string name = upper(word);
  if (name.find('.') != std::string::npos)
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".BAT") == 0 && beside.count(name) > 0;
  if (beside.count(name + ".COM") > 0 || beside.count(name + ".EXE") > 0) return false;
  return beside.count(name + ".BAT") > 0;
}

void Checker::check_bytes() {
  if (ctrl_z != std::string::npos) {
    std::vector<Line> after = split_lines(bytes.substr(ctrl_z + 1), bytes.size() - ctrl_z - 1);
    long lost = 0;
    for (const Line& l : after)
      if (l.text.find_first_not_of(" \t\r\x1A") != std::string::npos) ++lost;
    long line = (long)std::count(bytes.begin(), bytes.begin() + (long)ctrl_z, '\n') + 1;
    if (lost > 0) add(line, CTRL_Z_INSIDE, {number(lost)});
  }

  if (utf8) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& t = lines[i].text;
      size_t k = 0;
      while (k < t.size() && (unsigned char)t[k] < 0x80) ++k;
      if (k < t.size()) {
        add((long)i + 1, UTF8_TEXT, {first_characters(quote(t.substr(k)), 8)});
        break;
      }
    }
  } else {
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& t = lines[i].text;
      for (size_t k = 0; k < t.size(); ++k) {
        unsigned char b = (unsigned char)t[k];
        if (sjis_lead(b) && k + 1 < t.size() && sjis_second((unsigned char)t[k + 1])) {
          ++k;
          continue;
        }
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
        char hex[8];
        snprintf(hex, sizeof hex, "%02Xh", b);
        add((long)i + 1, NOT_SJIS, {hex, number((long)k + 1)});
        break;
      }
    }
  }

  long lf_only = 0, first_lf_only = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    size_t stop = l.start + l.text.size();
    if (l.lf && (stop == 0 || bytes[stop] != '\r')) {
      if (lf_only++ == 0) first_lf_only = (long)i + 1;
    }
    if (l.text.find('\r') != std::string::npos) add((long)i + 1, CR_ONLY);
  }
  if (lf_only > 0) add(first_lf_only, LF_ONLY, {number(lf_only)});
}

void Checker::check_core() {
  // What every line did (the last reading of a long line is the one after
  // which pick took the line).
  long pending_title = 0;  // the line of the current page's title while it has no entries
  std::string pending_text;
  const std::vector<int32_t>& reads = trace.reads;
  for (const LineStep& s : trace.steps) {
    long line = line_of(lines, (size_t)s.offset);
    bool in_file = (size_t)line <= lines.size();
    if (s.kind == ENTRY_LINE) {
      MenuEntry* e = s.entry;
      if (s.new_page && !s.title_before.empty()) {
        add(line, PAGE_SPLIT,
            {quote(s.title_before), number(s.entries_on_page_before), number(settings.rows),
             number(settings.columns), quote(e->title)});
      }
      // A title cut by its width, or by pick's reading of a long line.
      if (in_file) {
        std::string whole = title_in_line(lines[(size_t)line - 1].text, s.title_marker);
        std::string kept = title_in_line(kept_text(line), s.title_marker);
        size_t cut = strlen(e->title);
        if (kept.size() > cut) {
          add(line, TITLE_CUT, {number((long)cut), quote(e->title)});
        } else if (whole.size() > kept.size()) {
          add(line, LONG_TITLE_LINE,
              {number((long)lines[(size_t)line - 1].text.size()), number((long)cut), quote(e->title)});
        }
      }
      pending_title = 0;
    } else if (s.kind == OPTION_LINE) {
      pick_lines.insert(line);
      option_lines.push_back(line);
    } else if (s.kind == PAGE_TITLE_LINE) {  // a new page, or a new title for this one
      pick_lines.insert(line);
      if (!s.new_page && pending_title != 0) add(pending_title, EMPTY_PAGE_TITLE, {pending_text});
      const std::string& title = s.page_title;
      pending_title = !title.empty() ? line : 0;
      pending_text = quote(title);
      if (in_file) {
        std::string whole = title_in_line(lines[(size_t)line - 1].text, s.page_marker);
        if (whole.size() > title.size())
          add(line, PAGE_TITLE_CUT, {number((long)title.size()), quote(title)});
      }
    }
  }
  const std::string& err = stderr_bytes();
  std::string message = as_console_shows(err.substr(0, err.find('\r')));
  long last_line = reads.empty() ? 0 : line_of(lines, (size_t)reads.back());
  bool at_end = !reads.empty() &&
                (size_t)reads.back() >= (ctrl_z == std::string::npos ? bytes.size() : ctrl_z);
  switch (trace.exit_code) {
    case 0:
    case KEYS_RAN_OUT:
      if (pending_title != 0 && at_end) add(pending_title, EMPTY_PAGE_TITLE, {pending_text});
      break;
    case 1:
      // Refused in an option line, or before the file was read.
      if (!at_end && !reads.empty()) pick_lines.insert(last_line);
      add(!at_end && !reads.empty() ? last_line : 0, OPTION_REFUSED, {quote(message)});
      break;
    case 2:
      add(0, NO_TITLES, {quote(settings.title_marker)});
      break;
    default:
      add(at_end ? 0 : last_line, PICK_ENDS, {number(trace.exit_code), quote(message)});
      break;
  }
}

void Checker::check_options() {
  std::string key = program_key;
  std::set<long> applied(option_lines.begin(), option_lines.end());
  for (long line : option_lines) {
    std::string kept, whole;
    if (!option_text_of(kept_text(line), key, &kept)) continue;
    std::vector<std::string> words = option_words(kept);
    size_t stop = first_non_option(words);
    if (stop < words.size()) add(line, OPTIONS_IGNORED, {quote(joined(words, stop))});
    if (kept_ends.count(line) == 0 || !option_text_of(lines[(size_t)line - 1].text, key, &whole)) continue;
    // What the reading left off: the words after the last one kept, and
    // that one when it was cut.
    std::vector<std::string> all = option_words(whole);
    std::string length = number((long)lines[(size_t)line - 1].text.size());
    size_t last = words.size();
    if (last > 0 && last <= all.size() && all[last - 1] != words[last - 1])
      add(line, LONG_OPTION_LINE_CUTS, {length, quote(all[last - 1]), quote(words[last - 1])});
    if (all.size() > last) add(line, LONG_OPTION_LINE_LOSES, {length, quote(joined(all, last))});
  }
  // A line that reads as an option line but for its '='.
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& t = lines[i].text;
    if (applied.count((long)i + 1) > 0) continue;
    size_t k = 0;
    while (k < t.size() && is_blank(t[k])) ++k;
    if (k >= t.size() || t[k] != ':') continue;
    ++k;
    while (k < t.size() && is_blank(t[k])) ++k;
    if (upper(t.substr(k, key.size())) != key) continue;
    k += key.size();
    while (k < t.size() && is_blank(t[k])) ++k;
    if (k < t.size() && t[k] == '-')
      add((long)i + 1, OPTION_LINE_WITHOUT_EQUALS, {quote(key), quote(t.substr(k))});
  }
}

void Checker::check_commands() {
  std::vector<MenuEntryAt> entries = menu_entries(lines);
  std::set<long> entry_lines;
  for (const MenuEntryAt& e : entries) entry_lines.insert(e.line);

  // The label lines in file order, which GOTO searches from the start.
  struct LabelAt {
    long line;
    std::string name;
  };
  std::vector<LabelAt> labels;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (label_of(lines[i].text, &name)) labels.push_back({(long)i + 1, name});
  }
  auto reached = [&labels](const GotoName& g) -> const LabelAt* {
    for (const LabelAt& l : labels)
      if (goto_matches(g, l.name)) return &l;
    return nullptr;
  };
  for (const LabelAt& l : labels) {
    if (l.name.empty() || pick_lines.count(l.line) > 0) continue;
    // A name that GOTO cannot give whole (it holds a '.' or a delimiter):
    // the GOTO's own finding tells.
    GotoName g = goto_name(l.name);
    if (g.stop != 0 || upper(g.name) != upper(l.name)) continue;
    const LabelAt* first = reached(g);
    if (first == nullptr || first->line == l.line || pick_lines.count(first->line) > 0) continue;
    if (upper(first->name) == upper(l.name)) {
      add(l.line, TWO_LABELS, {quote(l.name), number(first->line)});
    } else {
      add(l.line, TWO_LABELS_8, {quote(first->name), number(first->line), quote(l.name), quote(g.compared)});
    }
  }

  // What each command does to the flow.
  std::vector<bool> jumps(lines.size() + 1, false);  // by line number: the lines after it are not reached
  // EXIT ends a COMMAND.COM started with /C; the one of the DOS prompt
  // (/P) comes back at its own exit address and reads on.
  std::vector<bool> exits(lines.size() + 1, false);
  for (size_t i = 0; i < lines.size(); ++i) {
    long n = (long)i + 1;
    std::string name;
    if (label_of(lines[i].text, &name) || entry_lines.count(n) > 0) continue;
    Command c = command_of(lines[i].text);
    if (c.kind != REM_COMMAND) {
      long length = command_length(lines[i].text);
      if (length > 127) add(n, LONG_LINE, {number(length)});
    }
    bool leaves = c.kind == GOTO_COMMAND || (c.kind == OTHER_COMMAND && !c.internal && runs_batch_beside(c.word));
    jumps[(size_t)n] = leaves && !c.conditional;
    exits[(size_t)n] = c.kind == EXIT_COMMAND && !c.conditional;
    if (c.kind != GOTO_COMMAND || c.argument.find('%') != std::string::npos) continue;
    GotoName g = goto_name(c.argument);
    if (g.name.empty()) continue;
    const LabelAt* to = reached(g);
    std::string stop(1, g.stop);
    if (to == nullptr) {
      if (g.stop != 0) {
        add(n, NO_LABEL_NAME_ENDS, {quote(g.name), quote(stop), quote(g.compared)});
      } else if (upper(g.name) != g.compared) {
        add(n, NO_LABEL_LONG_NAME, {quote(g.name), quote(g.compared)});
      } else {
        add(n, NO_LABEL, {quote(g.name)});
      }
    } else if (upper(to->name) != upper(g.name)) {
      if (g.stop != 0) {
        add(n, GOTO_ELSEWHERE_NAME_ENDS,
            {quote(g.name), quote(to->name), number(to->line), quote(stop), quote(g.compared)});
      } else {
        add(n, GOTO_ELSEWHERE_LONG_NAME, {quote(g.name), quote(to->name), number(to->line), quote(g.compared)});
      }
    }
  }

  // A last line without its line end runs after COMMAND.COM has ended the
  // batch file (GetBatByt ends it at the end of the file).
  if (!lines.empty() && !lines.back().lf) {
    long last = (long)lines.size();
    if (last == program_line) {
      add(last, LAST_LINE_RUNS_PICK);
    } else if (entry_lines.count(last) == 0 && command_of(lines.back().text).kind == GOTO_COMMAND) {
      add(last, LAST_LINE_GOTO);
    }
  }

  // Each entry's commands must end before the next entry's title, and
  // before the line that runs pick.
  for (size_t k = 0; k < entries.size(); ++k) {
    long from = entries[k].line;
    long to = k + 1 < entries.size() ? entries[k + 1].line : (long)lines.size() + 1;
    bool into_pick = program_line > from && program_line < to;
    long until = into_pick ? program_line : to;
    bool ends = false;
    long exit_line = 0;
    for (long n = from + 1; n < until && !ends; ++n) {
      ends = jumps[(size_t)n];
      if (exits[(size_t)n] && exit_line == 0) exit_line = n;
    }
    if (ends || until <= from) continue;
    std::string title = quote(entries[k].entry->title);
    if (into_pick) {
      std::vector<std::string> args = {title, number(program_line), number(entries[k].number),
                                       quote(settings.title_marker)};
      if (exit_line != 0) args.push_back(number(exit_line));
      add(from, exit_line != 0 ? RUNS_INTO_PICK_AFTER_EXIT : RUNS_INTO_PICK, args);
    } else if (k + 1 < entries.size()) {
      std::vector<std::string> args = {title, quote(entries[k + 1].entry->title), number(to)};
      if (exit_line != 0) args.push_back(number(exit_line));
      add(from, exit_line != 0 ? RUNS_ON_AFTER_EXIT : RUNS_ON, args);
    }
  }
}

void Checker::check_layout() {
  long page_number = 0;
  for (MenuPage* p : ring_pages()) {
    ++page_number;
    struct Placed {
      MenuEntry* e;
      long row, column;
    };
    std::vector<Placed> placed;
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next) {
      long row, column;
      if (!entry_place(e, &row, &column)) return;  // not laid out: pick ended before its menu
      placed.push_back({e, row, column});
    }
    for (const Placed& a : placed) {
      long line_of_entry = line_of(lines, a.e->batch_position > 0 ? a.e->batch_position - 1 : 0);
      std::string page = number(page_number);
      if (a.row > 25 || a.row < 1) {
        add(line_of_entry, BELOW_SCREEN, {page, quote(a.e->title), number(a.row)});
        continue;
      }
      if (a.column + a.e->width - 1 > 80) {
        add(line_of_entry, PAST_RIGHT_EDGE, {page, quote(a.e->title)});
        continue;
      }
      for (const Placed& b : placed) {
        if (b.row == a.row && b.column > a.column && b.column < a.column + a.e->width) {
          add(line_of_entry, OVERLAPS, {page, quote(a.e->title), number(a.e->width), quote(b.e->title)});
          break;
        }
      }
    }
  }
}

void Checker::check_memory() {
  std::vector<MenuEntryAt> entries = menu_entries(lines);
  std::vector<MenuEntry*> records;
  for (const MenuEntryAt& e : entries) records.push_back(e.entry);
  // DOS's environment lookup keeps a copy of the value.
  const char* value = nullptr;
  if (request.machine.environment_from_process) {
    value = getenv(program_key);
  } else {
    auto it = request.machine.environment.find(program_key);
    if (it != request.machine.environment.end()) value = it->second.c_str();
  }
  std::string summary;
  for (const BuildMemory& m : dos_memory(trace, records, value, request.machine.batch_name)) {
    if (!summary.empty()) summary += ", ";
    if (m.outcome.fits) {
      summary += std::string(m.build->name) + " " + grouped((long)m.outcome.peak) + "/" +
                 grouped((long)m.outcome.room);
      continue;
    }
    long line = m.entry > 0 ? entries[(size_t)m.entry - 1].line : 0;
    add(line, m.reading ? OUT_OF_MEMORY_READING : OUT_OF_MEMORY_PLACING,
        {m.build->name, number(m.entry), number((long)entries.size()), grouped((long)m.outcome.room)});
    summary += std::string(m.build->name) + " >" + grouped((long)m.outcome.room);
  }
  memory_summary = summary;
}

CheckStatus Checker::run(std::string* report) {
  ctrl_z = bytes.find('\x1A');
  size_t end = ctrl_z == std::string::npos ? bytes.size() : ctrl_z;
  lines = split_lines(bytes, end);
  utf8 = looks_like_utf8(bytes.substr(0, end));
  if (request.machine.batch_position > 0) program_line = line_of(lines, request.machine.batch_position - 1);
  list_beside();
  check_bytes();
  run_traced(request.machine, request.contents, &trace);
  find_kept_ends();
  check_core();
  check_options();
  check_commands();
  if (trace.exit_code == 0 || trace.exit_code == KEYS_RAN_OUT) {
    check_layout();
    check_memory();
  }
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  long errors = 0, warnings = 0;
  report->clear();
  for (const Finding& f : findings) {
    (severity_of(f.kind) == ERROR ? errors : warnings) += 1;
    *report += format_finding(request.path, f, request.japanese);
  }
  long entry_count = 0, page_total = 0;
  for (MenuPage* p : ring_pages()) {
    if (p->entries.next != nullptr) ++page_total;
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next) ++entry_count;
  }
  bool ja = request.japanese;
  std::string closing = request.path + ": ";
  if (ja) {
    closing += number(page_total) + " ページ、" + number(entry_count) + " 項目";
    if (!memory_summary.empty()) closing += "、ヒープ（使用量/容量）" + memory_summary;
    closing += "; エラー " + number(errors) + "、警告 " + number(warnings) + "\n";
  } else {
    closing += number(page_total) + (page_total == 1 ? " page, " : " pages, ") + number(entry_count) +
               (entry_count == 1 ? " entry" : " entries");
    if (!memory_summary.empty()) closing += "; heap bytes used/there: " + memory_summary;
    closing += "; " + number(errors) + (errors == 1 ? " error, " : " errors, ") + number(warnings) +
               (warnings == 1 ? " warning\n" : " warnings\n");
  }
  *report += closing;
  return errors > 0 ? CHECK_ERRORS : warnings > 0 ? CHECK_WARNINGS : CHECK_CLEAN;
}

}  // namespace

CheckStatus check_batch_file(const CheckRequest& request, std::string* report) {
  Checker checker(request);
  return checker.run(report);
}

bool japanese_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (value != nullptr && value[0] != '\0') return strncmp(value, "ja", 2) == 0;
  }
  return false;
}

}  // namespace sim
