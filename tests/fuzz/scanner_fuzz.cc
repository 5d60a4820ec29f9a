// Fuzz target: the batch title scanner. The bytes are a file of a
// simulated machine's own that it names as its running batch file; the
// batch context is opened and the file scanned as a run does it.
//
// Written files: the file is made line by line, each line for its kind
// (entry lines with titles of chosen bytes, pairs, tabs, carriage returns
// and a byte that ends them; page-title lines; option lines for the
// program's key in any case, changing rows, columns, fill order, markers,
// widths and -o, or stopping at a word that is no option; other lines;
// entry lines longer than a read; line ends of every kind, a last line
// without one, a Ctrl-Z), so its title and position are known from how it
// was made. The ring must be the pages that the rules for starting and
// closing pages make of them, with the rows used of each page's closing,
// and the settings after the scan those the option lines set.
//
// Any bytes (option lines and faults included): after every scan that
// returns, every page holds entries and its counts agree with its list;
// rows used lie between 1 and the entry count; batch positions rise
// strictly, lie within the file, and each is where a line read ends;
// titles are cut properly; the batch position is written exactly when
// jump_to_end is set, and then is the file's end. A scan may end only
// through an option error (1), or the faults the input asked for: a
// position that cannot be told (252), exhausted memory (254). Files worked
// out by hand run once at start.
//
// Input: a byte choosing settings given before the scan (as a command
// line), a byte of flags (program name, tell fault, memory limit; 0x10 for
// a written file), a byte for the memory limit, then the file or the lines.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"
#include "menu/model.h"
#include "menu/scanner.h"
#include "options/options.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "shell/batch.h"
#include "tests/fuzz/support.h"

namespace {

const char* const PRESETS[] = {
    "",          "-P ::",           "-D",          "-T ''",
    "-r 2 -c 1", "-c 32767",        "-r 32767 -c 32767", "-z v -r 3 -c 2",
    "-z h -c 3", "-o",              "-l 5 -m 3 -P ::",   "-P REM -T REM",
    "-S -T x",   "-c 200 -r 200",   "-P '' -T ''",       "-r 1 -c 1 -P ::",
};

const char* const PROGRAMS[] = {
    "C:\\PICK.EXE",
    "A:\\MENU.COM",
    "PICK",
    "C:\\DOS\\\x83\x81\x83\x6a\x83\x85\x81\x5b.EXE",  // a Shift-JIS name
};

// The name the machine's batch block holds: a file of the machine's own.
const char BATCH_NAME[] = "C:\\MENU.BAT";

// The offsets where the lines of the text stream end, rising: a line is
// read whole, up to and with its line feed however long it is, and the last
// one, without a line feed, is a line when it holds a byte other than a
// carriage return, which the reading drops.
const std::vector<uint32_t>& read_ends(const std::string& file, uint32_t stream_end) {
  static std::vector<uint32_t> ends;  // kept over inputs: no allocation per input
  ends.clear();
  uint32_t pos = 0;
  while (pos < stream_end) {
    const void* lf = memchr(file.data() + pos, '\n', stream_end - pos);
    if (lf == nullptr) {
      if (file.find_first_not_of('\r', pos) < stream_end) ends.push_back(stream_end);
      break;
    }
    ends.push_back(pos = (uint32_t)((const char*)lf - file.data()) + 1);
  }
  return ends;
}

struct ModelEntry {
  std::string title;
  uint32_t position;
};
struct ModelPage {
  std::string title;
  std::vector<ModelEntry> entries;
  int16_t rows_used = 0;
};

// Checks the ring as the scan left it, for what holds of any ring: pages
// hold entries and counts that agree with their lists, rows used lie
// between 1 and the count, titles are clean with width = length, positions
// rise strictly, lie within the stream and are where a line read ends, and
// the batch position was written exactly when jump_to_end is set. With
// expected, the ring must also be that one, page by page (title, rows used,
// entries) and entry by entry (title, position). It is compared in place:
// no copy of the ring is made.
void check_ring(int16_t found, const std::string& file, uint32_t stream_end,
                const std::vector<ModelPage>* expected = nullptr) {
  const std::vector<uint32_t>* ends = nullptr;  // read only when an entry needs them
  size_t pages = 0;
  uint32_t last = 0;
  for (MenuPage* p = page_ring.next; p != &page_ring; p = p->next, ++pages) {
    FUZZ_CHECK(p->next->prev == p);
    FUZZ_CHECK(p->entry_count >= 1);
    FUZZ_CHECK(p->rows_used >= 1 && p->rows_used <= p->entry_count);
    FUZZ_CHECK(p->title != nullptr && fuzz::clean_text(p->title));
    FUZZ_CHECK(strlen(p->title) == (size_t)p->line_width && p->line_width <= LINE_SIZE - 1);
    const ModelPage* want = nullptr;
    if (expected != nullptr) {
      FUZZ_CHECK(pages < expected->size());
      want = &(*expected)[pages];
      FUZZ_CHECK(want->title == p->title);
      FUZZ_CHECK(want->rows_used == p->rows_used);
      FUZZ_CHECK(want->entries.size() == (size_t)p->entry_count);
    }
    size_t n = 0;
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next, ++n) {
      FUZZ_CHECK(n < (size_t)p->entry_count);
      FUZZ_CHECK(fuzz::clean_text(e->title));
      FUZZ_CHECK(strlen(e->title) == (size_t)e->width && e->width <= LINE_SIZE - 1);
      FUZZ_CHECK(e->batch_position > last && e->batch_position <= stream_end);
      if (ends == nullptr) ends = &read_ends(file, stream_end);
      FUZZ_CHECK(std::binary_search(ends->begin(), ends->end(), e->batch_position));
      last = e->batch_position;
      if (want != nullptr) {
        FUZZ_CHECK(want->entries[n].title == e->title);
        FUZZ_CHECK(want->entries[n].position == e->batch_position);
      }
    }
    FUZZ_CHECK(n == (size_t)p->entry_count);
  }
  FUZZ_CHECK(found == (pages == 0 ? 0 : 1));
  if (expected != nullptr) FUZZ_CHECK(pages == expected->size());

  if (settings.jump_to_end) {
    FUZZ_CHECK(sim::memory_writes().size() == 1 && sim::batch_position() == stream_end);
  } else {
    FUZZ_CHECK(sim::memory_writes().empty());
  }
}

// The settings a written file changes, as the file's option lines set them.
struct Settings {
  int16_t rows = 10, columns = 1, fill = 0;  // fill: 0 default, 1 V, 2 H
  std::string title_marker = "REM ", page_marker = "";
  int16_t title_width = 256, page_title_width = 20;
  bool jump = false;
};

// A batch file written line by line, with the ring its lines must give.
// Each line is made for its kind, so its kind, title and position are
// known from how it was made; the pages follow from the rules for starting
// and closing pages.
class Writer {
 public:
  std::string file;
  std::vector<ModelPage> pages;
  Settings s;
  uint32_t stream_end = 0;
  uint32_t line_stop = 0;  // where the last line's read ended
  bool ended = false;      // no more lines: the last had no line end
  bool ctrl_z = false;     // and a Ctrl-Z stands at stream_end
  bool no_last_line = false;  // the last line without a line end is empty

  Writer() {
    pages.emplace_back();
    file.reserve(8192 + 512);  // the most a file is written to, and a long entry after it
  }

  void entry(std::string title) {
    if (no_last_line) return;  // a line of no bytes is never read
    if (count() + 1 > s.rows * s.columns) {
      close();
      pages.emplace_back();
    }
    pages.back().entries.push_back({std::move(title), line_stop});
  }
  void page_title(std::string title) {
    if (count() > 0) {
      close();
      pages.emplace_back();
    }
    pages.back().title = std::move(title);
  }
  std::vector<ModelPage> finish() {
    if (count() > 0) {
      close();
    } else {
      pages.pop_back();
    }
    if (!ctrl_z) stream_end = offset();
    return pages;
  }
  uint32_t offset() const { return (uint32_t)file.size(); }

 private:
  int count() const { return (int)pages.back().entries.size(); }
  void close() {
    int n = count();
    pages.back().rows_used =
        (int16_t)(s.fill == 1 ? std::min(n, (int)s.rows) : (n + s.columns - 1) / s.columns);
  }
};

bool starts_with(const std::string& text, const std::string& front) {
  return text.compare(0, front.size(), front) == 0;
}

uint8_t lead_byte(uint8_t k) { return k % 2 ? (uint8_t)(0x81 + k % 31) : (uint8_t)(0xE0 + k % 29); }
uint8_t second_byte(uint8_t k) { return k % 2 ? (uint8_t)(0x40 + k % 63) : (uint8_t)(0x80 + k % 125); }

// One piece of a title: its bytes in the file and its width on the screen
// (a carriage return is dropped by the reading and shows nothing).
struct Unit {
  std::string bytes;
  std::string shown;
};

Unit title_unit(fuzz::Input& in) {
  uint8_t k = in.byte();
  uint8_t v = in.byte();
  switch (k % 8) {
    case 0: return {"\t", " "};
    case 1: {
      std::string pair = {(char)lead_byte(v), (char)second_byte(in.byte())};
      return {pair, pair};
    }
    case 2: {
      // A single byte above ASCII that starts no pair.
      static const uint8_t singles[] = {0x80, 0xA0, 0xB1, 0xDF, 0xFD, 0xFE, 0xFF};
      std::string b(1, (char)singles[v % 7]);
      return {b, b};
    }
    case 3:
      if (v % 4 == 0) return {"\r", ""};
      // fall through
    default: {
      std::string b(1, (char)(0x20 + v % 0x5F));  // blank and printable ASCII
      return {b, b};
    }
  }
}

// The bytes after the units that end a title: a control byte, a lead byte
// without its second byte, or one at the line's end; then anything but a
// line end.
std::string title_end(fuzz::Input& in) {
  uint8_t k = in.byte();
  std::string out;
  switch (k % 3) {
    case 0: {
      static const uint8_t controls[] = {0x00, 0x01, 0x08, 0x0B, 0x0C, 0x1B, 0x1F, 0x7F};
      out += (char)controls[in.byte() % 8];
      break;
    }
    case 1:
      out += (char)lead_byte(in.byte());
      out += "\x01\x09\x20\x3F\x7F\xFD\xFE\xFF"[in.byte() % 8];
      break;
    default: out += (char)lead_byte(in.byte()); return out;  // then the line ends
  }
  for (uint8_t n = in.byte() % 6; n > 0; --n) {
    uint8_t b = in.byte();
    if (b != '\n' && b != '\r' && b != 0x1A) out += (char)b;
  }
  return out;
}

// What a title of these units shows, cut to limit: whole units while they
// fit, a pair needing both of its bytes within the limit.
std::string cut_units(const std::vector<Unit>& units, int limit) {
  std::string shown;
  for (const Unit& u : units) {
    if ((int)(shown.size() + u.shown.size()) > limit) break;
    shown += u.shown;
  }
  return shown;
}

// What a title of ASCII bytes shows, cut to limit: each byte a unit of its
// own, a tab shown as a blank.
std::string cut_ascii(const std::string& text, int limit) {
  std::string shown = text.substr(0, (size_t)limit);
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  return shown;
}

// The units of the title being written: one vector kept over lines and
// inputs, so that writing a title allocates nothing.
std::vector<Unit>& no_units() {
  static std::vector<Unit> units;
  units.clear();
  return units;
}

std::string blanks(fuzz::Input& in) {
  std::string out;
  for (uint8_t k = in.byte() % 4; k > 1; --k) out += in.byte() & 1 ? "\t" : " ";
  return out;
}

// Ends the line; a line without a line end is the file's last, and a Ctrl-Z
// ends the file wherever it stands.
void line_end(fuzz::Input& in, Writer* w) {
  uint8_t k = in.byte();
  if (k % 16 == 0 || in.empty()) {
    w->ended = true;
    w->no_last_line = w->offset() == w->line_stop;
    w->line_stop = w->offset();
    if (k & 0x10) {
      w->ctrl_z = true;
      w->stream_end = w->offset();
      w->file += '\x1a';
      w->file += in.rest();
    }
    return;
  }
  w->file += k % 4 == 1 ? "\n" : k % 4 == 2 ? "\r\r\n" : "\r\n";
  w->line_stop = w->offset();
}

// A line that holds an entry under the current markers, or, when the units
// would make it a page-title line, one that does not.
void write_entry(fuzz::Input& in, Writer* w) {
  std::string front = blanks(in) + w->s.title_marker;
  std::vector<Unit>& units = no_units();
  size_t length = front.size();
  for (uint8_t n = in.byte() % 40; n > 0 && length < 200; --n) {
    units.push_back(title_unit(in));
    length += units.back().bytes.size();
  }
  // Without an entry marker, blanks in front belong to the line's blanks;
  // and the line must not read as a page-title line.
  if (w->s.title_marker.empty())
    while (!units.empty() && (units[0].bytes == " " || units[0].bytes == "\t" || units[0].bytes == "\r"))
      units.erase(units.begin());
  // The text as read (carriage returns dropped), as far as the page marker
  // reaches.
  const std::string& page_marker = w->s.page_marker;
  std::string text = w->s.title_marker;
  for (size_t i = 0; i < units.size() && text.size() < page_marker.size(); ++i)
    if (units[i].bytes != "\r") text += units[i].bytes;
  if (!page_marker.empty() && starts_with(text, page_marker) && !units.empty())
    units[0] = {"x", "x"};
  w->file += front;
  for (const Unit& u : units) w->file += u.bytes;
  if (in.byte() % 4 == 0) w->file += title_end(in);
  line_end(in, w);
  w->entry(cut_units(units, w->s.title_width));
}

void write_page_title(fuzz::Input& in, Writer* w) {
  std::string line = blanks(in) + w->s.page_marker;
  std::vector<Unit>& units = no_units();
  for (uint8_t n = in.byte() % 30; n > 0; --n) {
    units.push_back(title_unit(in));
    line += units.back().bytes;
  }
  if (in.byte() % 4 == 0) line += title_end(in);
  w->file += line;
  line_end(in, w);
  w->page_title(cut_units(units, w->s.page_title_width));
}

// Lines that are neither titles nor option lines under the markers used
// here; with an empty entry marker every one of them is an entry.
void write_other(fuzz::Input& in, Writer* w) {
  static const char* const others[] = {
      "ECHO OFF", "GOTO END", "rem Editor", "REM", "REM\tBroken", ":END", ":PICKX=-r 5",
      ":PICK -r 5", ":MENU -c 2", "", " \t ", "PICK", "@ECHO OFF", "x REM a", ": :: ",
  };
  std::string text = others[in.byte() % 15];
  const Settings& s = w->s;
  if ((!s.page_marker.empty() && starts_with(text, s.page_marker)) ||
      (!s.title_marker.empty() && starts_with(text, s.title_marker)))
    text = "ECHO OFF";
  w->file += text;
  line_end(in, w);
  if (s.title_marker.empty()) {
    std::string shown = text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
    w->entry(cut_ascii(shown, s.title_width));
  }
}

// An option line for the program's key, in any case and with blanks around
// it, and what its options change. Parsing stops at a word that is not an
// option. With an empty entry marker the line is an entry instead.
void write_option_line(fuzz::Input& in, Writer* w, const std::string& key) {
  Settings& s = w->s;
  bool is_entry = s.title_marker.empty();
  std::string line = ":" + std::string(in.byte() % 2, ' ');
  for (char c : key) {
    bool lower = c >= 'A' && c <= 'Z' && (in.byte() & 1);
    line += lower ? (char)(c + 32) : c;
  }
  line += std::string(in.byte() % 3, ' ') + "=" + std::string(in.byte() % 2, ' ');
  Settings after = s;
  bool stopped = false;
  for (uint8_t n = in.byte() % 4 + 1; n > 0; --n) {
    uint8_t k = in.byte(), v = in.byte();
    std::string word;
    switch (k % 11) {
      case 0: word = "-r " + std::to_string(v % 4 + 1); if (!stopped) after.rows = v % 4 + 1; break;
      case 1: word = "-c " + std::to_string(v % 3 + 1); if (!stopped) after.columns = v % 3 + 1; break;
      case 2: word = v & 1 ? "-z v" : "-z h"; if (!stopped) after.fill = v & 1 ? 1 : 2; break;
      case 3: {
        // The entry markers: each begins with no page marker used here.
        static const char* const words[] = {"-T 'REM '", "-T @", "-T ''", "-T \x81\x9c"};
        static const char* const markers[] = {"REM ", "@", "", "\x81\x9c"};
        int i = is_entry ? v % 3 : v % 4;  // ASCII only in an entry's title
        word = words[i];
        if (!stopped) after.title_marker = markers[i];
        break;
      }
      case 4: {
        static const char* const words[] = {"-P ::", "-P ''", "-P \x81\x9c\x81\x9c"};
        static const char* const markers[] = {"::", "", "\x81\x9c\x81\x9c"};
        int i = is_entry ? v % 2 : v % 3;
        word = words[i];
        if (!stopped) after.page_marker = markers[i];
        break;
      }
      case 5: {
        static const int16_t widths[] = {1, 2, 3, 5, 8, 20, 256};
        word = "-l " + std::to_string(widths[v % 7]);
        if (!stopped) after.title_width = widths[v % 7];
        break;
      }
      case 6: {
        static const int16_t widths[] = {1, 2, 3, 5, 8, 20, 256};
        word = "-m " + std::to_string(widths[v % 7]);
        if (!stopped) after.page_title_width = widths[v % 7];
        break;
      }
      case 7: word = "-o"; if (!stopped) after.jump = true; break;
      case 8: word = "name"; stopped = true; break;  // not an option: the rest is ignored
      default: word = "-Q"; break;                    // changes nothing seen here
    }
    line += word + (in.byte() % 3 == 0 ? "  " : " ");
  }
  w->file += line;
  line_end(in, w);
  if (is_entry) {
    w->entry(cut_ascii(line, s.title_width));
    return;
  }
  s = after;
}

// An entry line longer than a read: its first 255 bytes are the entry,
// which goes on after the whole line; the rest is no line of its own.
void write_long_entry(fuzz::Input& in, Writer* w) {
  size_t x = 252 + in.byte() % 140;
  const size_t first = LINE_SIZE - 1 - 4;  // the x in the first read
  w->file += "REM ";
  w->file.append(x, 'x');
  w->file += "\r\n";
  w->line_stop = w->offset();
  w->entry(std::string(std::min<size_t>(first, (size_t)w->s.title_width), 'x'));
}

// Writes a file from the input's lines and returns the ring it must give.
std::vector<ModelPage> write_batch_file(fuzz::Input& in, Writer* w, const std::string& key) {
  while (!in.empty() && !w->ended && w->file.size() < 8000) {
    uint8_t kind = in.byte() % 16;
    if (kind <= 5) {
      write_entry(in, w);
    } else if (kind <= 7) {
      if (w->s.page_marker.empty()) {
        write_other(in, w);
      } else {
        write_page_title(in, w);
      }
    } else if (kind <= 10) {
      write_other(in, w);
    } else if (kind <= 13) {
      write_option_line(in, w, key);
    } else if (w->s.title_marker == "REM ") {
      write_long_entry(in, w);
    } else {
      write_other(in, w);
    }
  }
  return w->finish();
}

struct Scan {
  int code;
  int16_t found;
  bool scanning;
};

// Runs a scan of file as a run does: the command line's options, the
// batch context, the scan.
Scan run_scan(const std::string& file, const char* program, const char* command_line,
              bool tell_fails, bool heap_limited, uint8_t heap) {
  // One machine for every input, and the simulator's copy of it: their
  // strings and the file keep their room, so a boot allocates nothing.
  static sim::Machine& machine = *new sim::Machine;
  machine.program = program;
  machine.batch_name = BATCH_NAME;
  machine.files[BATCH_NAME] = file;
  machine.environment_from_process = false;
  machine.tell_fails = tell_fails;
  machine.heap_limit = heap_limited ? (long long)heap * 32 : -1;
  sim::boot(machine);

  Scan scan{-1, -1, false};
  char* name = nullptr;
  // Nothing with a destructor lives inside the trapped body: an exit jumps
  // out of it.
  std::string tail = command_line;
  char* words[WORD_SLOTS];
  scan.code = sim::run([&] {
    init_settings();
    derive_program_names(program_path());
    int16_t count = split_words(&tail[0], program_key, words);
    parse_options(count, words, SOURCE_COMMAND_LINE);
    init_page_ring(&page_ring);
    name = open_batch_context();
    scan.scanning = true;
    scan.found = scan_batch_file(name);
  });
  if (scan.code == -1) FUZZ_CHECK(name != nullptr && strcmp(name, BATCH_NAME) == 0);
  return scan;
}

// The worked example and the page breaks, worked out by hand.
void check_examples() {
  const std::string worked =
      "ECHO OFF\r\n:PICK = -c 2 -P ::\r\nPICK\r\nGOTO END\r\n::Tools\r\nREM Editor\r\n"
      "EDIT\r\nGOTO END\r\nREM Calculator\r\nCALC\r\nGOTO END\r\n::Games\r\n  REM Puzzle\r\n"
      "PUZZLE\r\nGOTO END\r\nREM\tBroken\r\n:END\r\n";
  struct Example {
    std::string file;
    const char* command_line;
    std::vector<ModelPage> ring;
  };
  const Example examples[] = {
      {worked, "", {{"Tools", {{"Editor", 67}, {"Calculator", 99}}, 1}, {"Games", {{"Puzzle", 138}}, 1}}},
      {"REM A\r\nREM B\r\nREM C\r\nREM D\r\nREM E\r\n", "-r 2 -c 1",
       {{"", {{"A", 7}, {"B", 14}}, 2}, {"", {{"C", 21}, {"D", 28}}, 2}, {"", {{"E", 35}}, 1}}},
      {"REM A\r\nREM B\r\nREM C\r\n::X\r\nREM D\r\n", "-r 2 -c 1 -P ::",
       {{"", {{"A", 7}, {"B", 14}}, 2}, {"", {{"C", 21}}, 1}, {"X", {{"D", 33}}, 1}}},
      {"::One\r\n::Two\r\nREM a\r\n::Three\r\n", "-P ::", {{"Two", {{"a", 21}}, 1}}},
      {"rem x\r\nREM\r\nREM\t\r\nREM \r\n \tREM  b \r\nREM AAA\x81\x9c\r\nREM c\x1b[7m\r\nREM d", "-l 4",
       {{"", {{"", 24}, {" b ", 35}, {"AAA", 46}, {"c", 57}, {"d", 62}}, 5}}},
      {"\x81\x9c\x81\x9cTools\r\n\x81\x9c" "Editor\r\n", "-D", {{"Tools", {{"Editor", 21}}, 1}}},
      {": pick = -r 1\r\n:PICKX=-r 5\r\n:PICK -r 5\r\nREM a\r\nREM b\r\n", "",
       {{"", {{"a", 47}}, 1}, {"", {{"b", 54}}, 1}}},
      {"REM a\r\nREM b\r\nREM c\r\n:PICK=-r 1\r\nREM d\r\n", "",
       {{"", {{"a", 7}, {"b", 14}, {"c", 21}}, 3}, {"", {{"d", 40}}, 1}}},
      {"REM a\r\r\nREM b\x1aREM c\r\n", "-o", {{"", {{"a", 8}, {"b", 13}}, 2}}},
      {"\r\n:PICK=-r 1\r\nx", "-T ''", {{"", {{"", 2}, {":PICK=-r 1", 14}, {"x", 15}}, 3}}},
  };
  for (const Example& e : examples) {
    Scan scan = run_scan(e.file, "C:\\PICK.EXE", e.command_line, false, false, 0);
    FUZZ_CHECK(scan.code == -1);
    uint32_t stream_end = (uint32_t)std::min(e.file.find('\x1a'), e.file.size());
    check_ring(scan.found, e.file, stream_end, &e.ring);
    fuzz::clean_up();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  check_examples();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const char* preset = PRESETS[in.byte() % 16];
  uint8_t flags = in.byte();
  uint8_t heap = in.byte();

  if (flags & 0x10) {
    // A written file: no faults, the settings at their defaults, the ring
    // and the settings the lines give.
    static const char* const keys[] = {"PICK", "MENU", "PICK"};
    int program = (flags & 3) % 3;
    Writer w;
    std::vector<ModelPage> expected = write_batch_file(in, &w, keys[program]);
    Scan scan = run_scan(w.file, PROGRAMS[program], "", false, false, 0);
    FUZZ_CHECK(scan.code == -1);
    check_ring(scan.found, w.file, w.stream_end, &expected);
    const MenuSettings& s = settings;
    FUZZ_CHECK(s.rows == w.s.rows && s.columns == w.s.columns && s.fill_order == w.s.fill);
    FUZZ_CHECK(w.s.title_marker == s.title_marker && w.s.page_marker == s.page_marker);
    FUZZ_CHECK(s.title_width == w.s.title_width && s.page_title_width == w.s.page_title_width);
    FUZZ_CHECK(s.jump_to_end == (w.s.jump ? 1 : 0));
    fuzz::clean_up();
    return 0;
  }

  // Any bytes at all.
  std::string file = in.rest();
  bool heap_limited = (flags & 8) != 0;
  Scan scan = run_scan(file, PROGRAMS[flags & 3], preset, (flags & 4) != 0, heap_limited, heap);
  uint32_t stream_end = (uint32_t)std::min(file.find('\x1a'), file.size());
  if (scan.code == -1) {
    check_ring(scan.found, file, stream_end);
  } else if (scan.code == 254) {
    FUZZ_CHECK(heap_limited);
  } else if (scan.code == 252) {
    FUZZ_CHECK(scan.scanning && (flags & 4) != 0);
  } else {
    FUZZ_CHECK(scan.code == 1 && scan.scanning);  // an option error in an option line
    FUZZ_CHECK(sim::memory_writes().empty());
  }
  fuzz::clean_up();
  return 0;
}
