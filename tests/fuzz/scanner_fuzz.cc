// Fuzz target: the batch title scanner over arbitrary batch file bytes,
// option lines included. The bytes are written to a file that a simulated
// machine names as its running batch file; the batch context is opened and
// the file scanned as a run does it.
//
// Checked after every scan that returns: every page holds entries and its
// counts agree with its list; rows used lie between 1 and the entry count;
// batch positions rise strictly, lie within the file, and each is where a
// line read ends; titles are cut properly; the batch position is written
// exactly when jump_to_end is set, and then is the file's end. When the
// file holds no option line, the whole ring must equal the one that the
// scanning rules, written out plainly here, give. A scan may end only
// through an option error (1), or the faults the input asked for: a
// position that cannot be told (252), exhausted memory (254).
//
// Input: a byte choosing settings given before the scan (as a command
// line), a byte of flags (program name, tell fault, memory limit), a byte
// for the memory limit, then the file.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <set>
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

std::string& batch_path() {
  static std::string path;
  if (path.empty()) {
    char name[] = "/tmp/pick-fuzz-scan-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) abort();
    close(fd);
    path = name;
    atexit([] { unlink(batch_path().c_str()); });
  }
  return path;
}

void write_file(const std::string& bytes) {
  FILE* f = fopen(batch_path().c_str(), "wb");
  if (f == nullptr) abort();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// One read of the text stream: its bytes (carriage returns dropped) and the
// offset after it.
struct Piece {
  std::string bytes;
  uint32_t end;
};

std::vector<Piece> read_pieces(const std::string& file, uint32_t stream_end) {
  std::vector<Piece> pieces;
  uint32_t pos = 0;
  for (;;) {
    Piece p;
    while (p.bytes.size() < LINE_SIZE - 1 && pos < stream_end) {
      char c = file[pos++];
      if (c == '\r') continue;
      p.bytes += c;
      if (c == '\n') break;
    }
    if (p.bytes.empty()) break;
    p.end = pos;
    pieces.push_back(p);
  }
  return pieces;
}

struct ModelEntry {
  std::string title;
  uint32_t position;
};
struct ModelPage {
  std::string title;
  std::vector<ModelEntry> entries;
};

// The ring of a file without option lines, by the scanning rules.
std::vector<ModelPage> model_scan(const std::vector<Piece>& pieces) {
  const MenuSettings& s = settings;
  int32_t capacity = std::min<int32_t>((int32_t)s.rows * s.columns, 32767);
  std::string page_marker = s.page_marker, title_marker = s.title_marker;
  std::vector<ModelPage> pages;
  ModelPage current;
  for (const Piece& p : pieces) {
    std::string text = p.bytes.substr(0, p.bytes.find('\0'));
    text = text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
    auto title_after = [&](const std::string& marker, int width) {
      std::string rest = text.substr(marker.size());
      return fuzz::model_cut(rest.substr(0, rest.find('\n')), width);
    };
    if (!page_marker.empty() && text.compare(0, page_marker.size(), page_marker) == 0) {
      std::string title = title_after(page_marker, s.page_title_width);
      if (!current.entries.empty()) {
        pages.push_back(current);
        current = ModelPage{};
      }
      current.title = title;
    } else if (text.compare(0, title_marker.size(), title_marker) == 0) {
      if ((int32_t)current.entries.size() >= capacity) {
        pages.push_back(current);
        current = ModelPage{};
      }
      current.entries.push_back({title_after(title_marker, s.title_width), p.end});
    }
  }
  if (!current.entries.empty()) pages.push_back(current);
  return pages;
}

void check_ring(int16_t found, const std::string& file, uint32_t stream_end,
                bool option_lines_possible) {
  std::vector<Piece> pieces = read_pieces(file, stream_end);
  std::set<uint32_t> ends;
  for (const Piece& p : pieces) ends.insert(p.end);

  std::vector<ModelPage> ring;
  uint32_t last = 0;
  for (MenuPage* p = page_ring.next; p != &page_ring; p = p->next) {
    FUZZ_CHECK(p->next->prev == p);
    FUZZ_CHECK(p->entry_count >= 1);
    FUZZ_CHECK(p->rows_used >= 1 && p->rows_used <= p->entry_count);
    FUZZ_CHECK(p->title != nullptr && fuzz::clean_text(p->title));
    FUZZ_CHECK(strlen(p->title) == (size_t)p->line_width && p->line_width <= LINE_SIZE - 1);
    ModelPage page{p->title, {}};
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next) {
      FUZZ_CHECK(page.entries.size() < (size_t)p->entry_count);
      FUZZ_CHECK(fuzz::clean_text(e->title));
      FUZZ_CHECK(strlen(e->title) == (size_t)e->width && e->width <= LINE_SIZE - 1);
      FUZZ_CHECK(e->batch_position > last && e->batch_position <= stream_end);
      FUZZ_CHECK(ends.count(e->batch_position) == 1);
      last = e->batch_position;
      page.entries.push_back({e->title, e->batch_position});
    }
    FUZZ_CHECK(page.entries.size() == (size_t)p->entry_count);
    ring.push_back(page);
  }
  FUZZ_CHECK(found == (ring.empty() ? 0 : 1));

  if (settings.jump_to_end) {
    FUZZ_CHECK(sim::memory_writes().size() == 1 && sim::batch_position() == stream_end);
  } else {
    FUZZ_CHECK(sim::memory_writes().empty());
  }

  if (option_lines_possible) return;
  std::vector<ModelPage> expected = model_scan(pieces);
  FUZZ_CHECK(expected.size() == ring.size());
  for (size_t i = 0; i < ring.size(); ++i) {
    FUZZ_CHECK(expected[i].title == ring[i].title);
    FUZZ_CHECK(expected[i].entries.size() == ring[i].entries.size());
    for (size_t k = 0; k < ring[i].entries.size(); ++k) {
      FUZZ_CHECK(expected[i].entries[k].title == ring[i].entries[k].title);
      FUZZ_CHECK(expected[i].entries[k].position == ring[i].entries[k].position);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const char* preset = PRESETS[in.byte() % 16];
  uint8_t flags = in.byte();
  uint8_t heap = in.byte();
  std::string file = in.rest();
  write_file(file);

  sim::Machine machine;
  machine.program = PROGRAMS[flags & 3];
  machine.batch_name = batch_path();
  machine.environment_from_process = false;
  machine.tell_fails = (flags & 4) != 0;
  bool heap_limited = (flags & 8) != 0;
  if (heap_limited) machine.heap_limit = (long long)heap * 32;
  sim::boot(machine);

  int16_t found = -1;
  char* name = nullptr;
  bool scanning = false;
  // Nothing with a destructor lives inside the trapped body: an exit jumps
  // out of it.
  std::string tail = preset;
  char* words[WORD_SLOTS];
  int code = fuzz::run_trapped([&] {
    init_settings();
    derive_program_names(program_path());
    int16_t count = split_words(&tail[0], program_key, words);
    parse_options(count, words, SOURCE_COMMAND_LINE);
    init_page_ring(&page_ring);
    name = open_batch_context();
    scanning = true;
    found = scan_batch_file(name);
  });

  uint32_t stream_end = (uint32_t)std::min(file.find('\x1a'), file.size());
  if (code == -1) {
    FUZZ_CHECK(name != nullptr && batch_path() == name);
    // Option lines can change anything: only a file without ':' is held to
    // the plain rules (with an empty entry marker, a ':' line is an entry).
    bool option_lines_possible = file.find(':') != std::string::npos;
    check_ring(found, file, stream_end, option_lines_possible);
  } else if (code == 254) {
    FUZZ_CHECK(heap_limited);
  } else if (code == 252) {
    FUZZ_CHECK(scanning && machine.tell_fails);
  } else {
    FUZZ_CHECK(code == 1 && scanning);  // an option error in an option line
    FUZZ_CHECK(sim::memory_writes().empty());
  }
  fuzz::clean_up();
  return 0;
}
