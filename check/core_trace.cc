// The core's run for the check, read from the simulated machine's records.
// What a line did shows in the blocks handed out between the reading of it
// and of the next: an entry's record (one of the menu's entries), a word
// list (an option line's words), or a page title's text (with a page's
// record when the title began a page).
#include "check/core_trace.h"

#include <string.h>

#include <unordered_map>

#include "base/limits.h"
#include "base/settings.h"
#include "platform/platform.h"

namespace sim {

namespace {

struct Markers {
  std::string title, page;
};

Markers markers_now() { return {settings.title_marker, settings.page_marker}; }

// One run over bytes as the batch file; its exit code.
uint8_t run_once(const Machine& given, const std::string& bytes) {
  Machine m = given;
  m.keys.clear();
  m.capture_streams = true;
  m.own_words = false;
  m.stdin_from_process = false;
  m.stdin_device = true;
  m.files[m.batch_name] = bytes;
  // A run that ends before it makes its ring (an option error of the
  // command line) must not show an earlier run's.
  page_ring.next = page_ring.prev = nullptr;
  current_page = nullptr;
  current_entry_count = 0;
  name_list.next = nullptr;
  attach_host(nullptr);
  boot(m);
  int16_t code = run(program_main);
  return (uint8_t)(code < 0 ? 0 : code);
}

bool is_word_list(const BlockRecord& b) {
  return !b.released && b.size == WORD_SLOTS * sizeof(char*);
}

// The text the block handed out at record i holds: as it was given back,
// when it was, or as it lies now.
std::string text_of(const std::vector<BlockRecord>& blocks, size_t i) {
  const BlockRecord& made = blocks[i];
  for (size_t k = i + 1; k < blocks.size(); ++k) {
    const BlockRecord& b = blocks[k];
    if (b.released && b.block == made.block) {
      std::string held = released_bytes().substr(b.held, b.size);
      return held.substr(0, held.find('\0'));
    }
  }
  const char* text = (const char*)made.block;
  return std::string(text, strnlen(text, made.size));
}

// The steps of the run just made, from its records and the model it left.
void read_steps(CoreTrace* trace) {
  const std::vector<LineRead>& lines = lines_read();
  const std::vector<BlockRecord>& blocks = block_records();
  trace->blocks = blocks;
  trace->reads.clear();
  trace->steps.clear();
  for (const LineRead& l : lines) trace->reads.push_back(l.offset);

  // The record that handed out each entry and page of the model: the last
  // one of its address, since they are never given back.
  std::unordered_map<const void*, size_t> made;
  for (size_t i = 0; i < blocks.size(); ++i)
    if (!blocks[i].released) made[blocks[i].block] = i;
  std::vector<std::pair<size_t, MenuEntry*>> entries;  // in the menu's order, which is the records'
  std::vector<size_t> pages;
  for (MenuPage* p : ring_pages()) {
    pages.push_back(made[p]);
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next) entries.push_back({made[e], e});
  }

  size_t next_entry = 0, next_page = 0;
  std::string title;  // the current page's: the first page begins with none
  long on_page = 0;
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    size_t from = lines[k].blocks_before, to = lines[k + 1].blocks_before;
    LineStep s;
    s.offset = lines[k].offset;
    s.title_before = title;
    s.entries_on_page_before = on_page;
    bool page_made = false;
    while (next_page < pages.size() && pages[next_page] < to)
      page_made = pages[next_page++] >= from || page_made;
    bool words = false, released = false;
    size_t last_made = to;
    for (size_t i = from; i < to; ++i) {
      words = words || is_word_list(blocks[i]);
      released = released || blocks[i].released;
      if (!blocks[i].released) last_made = i;
    }
    if (next_entry < entries.size() && entries[next_entry].first < to) {
      s.kind = ENTRY_LINE;
      s.entry = entries[next_entry++].second;
      // A full page is closed before the entry, which begins a page of no title.
      s.new_page = page_made;
      if (s.new_page) {
        title.clear();
        on_page = 0;
      }
      ++on_page;
    } else if (words) {
      s.kind = OPTION_LINE;
    } else if (to > from) {
      // A title given to a page that has no entries takes the place of its
      // old one, which goes back; one that begins a page gives nothing back.
      s.kind = PAGE_TITLE_LINE;
      s.new_page = !released;
      s.page_title = last_made < to ? text_of(blocks, last_made) : title;
      title = s.page_title;
      if (s.new_page) on_page = 0;
    }
    trace->steps.push_back(s);
  }
}

// Where each step's settings start: the options change only at option
// lines, so the steps from the one after an option line to the next option
// line share the markers in force. The offsets of the segments' first
// steps (0 before any option line), and each step's segment.
std::vector<int32_t> segments(const CoreTrace& trace, std::vector<size_t>* of_step) {
  std::vector<int32_t> starts = {0};
  of_step->clear();
  for (size_t k = 0; k < trace.steps.size(); ++k) {
    of_step->push_back(starts.size() - 1);
    if (trace.steps[k].kind == OPTION_LINE) starts.push_back(trace.reads[k + 1]);
  }
  return starts;
}

bool wants_markers(const LineStep& s) { return s.kind == ENTRY_LINE || s.kind == PAGE_TITLE_LINE; }

}  // namespace

std::vector<MenuPage*> ring_pages() {
  std::vector<MenuPage*> pages;
  if (page_ring.next == nullptr) return pages;
  for (MenuPage* p = page_ring.next; p != &page_ring; p = p->next) pages.push_back(p);
  return pages;
}

void run_traced(const Machine& machine, const std::string& contents, CoreTrace* trace) {
  *trace = CoreTrace();
  trace->exit_code = run_once(machine, contents);
  Markers last = markers_now();
  read_steps(trace);

  // The markers of each segment that has lines they read: the run's own for
  // the last one when the run got past its scan and took no options after
  // its last reading (the line of that reading may be an option line: the
  // scan ends without another); those a run over the file up to the
  // segment leaves, for the others.
  std::vector<size_t> of_step;
  std::vector<int32_t> starts = segments(*trace, &of_step);
  uint8_t code = trace->exit_code;
  bool scanned = code == 0 || code == 2 || code == KEYS_RAN_OUT;
  if (!lines_read().empty()) {
    const std::vector<BlockRecord>& blocks = block_records();
    for (size_t i = lines_read().back().blocks_before; i < blocks.size(); ++i)
      scanned = scanned && !is_word_list(blocks[i]);
  }
  std::vector<Markers> markers(starts.size());
  std::vector<bool> known(starts.size(), false);
  bool other_runs = false;
  for (size_t k = 0; k < trace->steps.size(); ++k) {
    size_t segment = of_step[k];
    if (!wants_markers(trace->steps[k]) || known[segment]) continue;
    known[segment] = true;
    if (segment + 1 == starts.size() && scanned) {
      markers[segment] = last;
    } else {
      run_once(machine, contents.substr(0, (size_t)starts[segment]));
      markers[segment] = markers_now();
      other_runs = true;
    }
  }
  // The model of the run itself again, for the check to read.
  if (other_runs) {
    run_once(machine, contents);
    read_steps(trace);
  }
  for (size_t k = 0; k < trace->steps.size(); ++k) {
    LineStep& s = trace->steps[k];
    if (!wants_markers(s)) continue;
    s.title_marker = markers[of_step[k]].title;
    s.page_marker = markers[of_step[k]].page;
  }
}

}  // namespace sim
