// Fuzz target: the selection loop fed arbitrary key codes on an arbitrary
// menu. Pages are built and laid out from the input, the loop runs with the
// input's keys from the simulated console (or its codes from a key
// interrupt), and the run ends when an entry is chosen, the menu is
// cancelled, or the keys run out (the simulated machine then ends the run
// with status 125, caught at the platform seam).
//
// Checked against the menu as the key rules and the layouts' geometry
// describe it, written here from those rules (column-wise, entry e stands
// in column (e - 1) div g and row (e - 1) mod g, g the page's rows used; in
// the H layout rows and columns change places and g is the column count):
// every key read, through the registers the key interrupt receives (the
// cursor, the page's entry count, the page number), and the end (the
// entry chosen or 0, on the page shown last, or keys that ran out). Also
// at every read: the page number lies between 1 and the number of pages,
// the entry count is that page's, and the cursor lies between 1 and it;
// and every entry's cursor address is a screen position of row and column
// 1 or more.
//
// Input: four bytes of settings, a byte for the marks, a byte for the
// steps between entries, a byte for the number of pages and one for each
// page's entry count, then the keys (bytes) or codes (16-bit words).
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/program.h"
#include "base/settings.h"
#include "menu/model.h"
#include "platform/sim/sim.h"
#include "screen/selection.h"
#include "screen/test_menu.h"
#include "tests/fuzz/support.h"

namespace {

enum : uint8_t { KEY_INTERRUPT = 0x60, WATCHING_INTERRUPT = 0x61 };
enum : size_t { MAX_KEYS = 4000 };

const char* const MARKS[] = {"", "%d. ", "%A ", "%2D", "\x81\x9c ", "%-3z|", "%03a"};

int16_t large_or_small(uint8_t b, int16_t small_range) {
  return (b & 0x80) ? (int16_t)(32767 - (b & 0x7F)) : (int16_t)(b % small_range + 1);
}

// "\e[row;colH" with both numbers 1 or more.
bool screen_position(const char* address) {
  if (address[0] != '\x1b' || address[1] != '[') return false;
  char* end;
  long row = strtol(address + 2, &end, 10);
  if (row < 1 || *end != ';') return false;
  long column = strtol(end + 1, &end, 10);
  return column >= 1 && end[0] == 'H' && end[1] == '\0';
}

int place_of(MenuPage* page) {
  int n = 0;
  for (MenuPage* p = &page_ring; p != page; p = p->next) ++n;
  return n;
}

// What the loop is given: each page's entry count, group length (rows used
// in the column-wise layouts, columns in the H layout) and selector keys.
struct ModelPage {
  int64_t count;
  int64_t group;
  std::vector<int16_t> keys;  // keys[e - 1]
};

// One key read as the key interrupt sees it: cursor, count, page number.
struct Read {
  int64_t cursor, count, page;
};

// The menu as the key rules and the geometry of the layouts describe it:
// column-wise, entry e stands in column (e - 1) div g, row (e - 1) mod g;
// in the H layout rows and columns change places. Moves stay on the page
// and leave the cursor where it is at an edge.
class Menu {
 public:
  Menu(const std::vector<ModelPage>& pages, const MenuSettings& s)
      : pages_(pages), s_(s), horizontal_(s.fill_order == FILL_H) {
    page_ = std::min<int64_t>(s.start_page, (int64_t)pages.size()) - 1;
  }

  std::vector<Read> reads;
  bool ended = false;
  int64_t result = -1;
  int64_t page() const { return page_ + 1; }

  // A code as read_key returns it; -1 for a key interrupt's "no key yet".
  void key(int32_t code) {
    reads.push_back({cursor_, n(), page()});
    if (code < 0) return;
    if (code == 0) {
      prefix_ = true;
      return;
    }
    bool after_prefix = prefix_;
    prefix_ = false;
    switch (code) {
      case 0x51: if (after_prefix) next_page(); return;
      case 0x49: if (after_prefix) previous_page(false); return;
      case 0x73: if (after_prefix) cursor_ = row_start(); return;
      case 0x74: if (after_prefix) cursor_ = row_end(); return;
      case 0x50: if (after_prefix) down(); return;
      case 0x48: if (after_prefix) up(); return;
      case 0x4B: if (after_prefix) left(); return;
      case 0x4D: if (after_prefix) right(); return;
      case 0x0E: next_page(); return;
      case 0x10: previous_page(false); return;
      case 0x01: cursor_ = row_start(); return;
      case 0x06: cursor_ = row_end(); return;
      case 0x03: cursor_ = column_bottom(); return;
      case 0x12: cursor_ = column_top(); return;
      case 0x18: case 0x0A: case 0x1F: down(); return;
      case 0x05: case 0x0B: case 0x1E: up(); return;
      case 0x13: case 0x08: case 0x1D: left(); return;
      case 0x04: case 0x0C: case 0x1C: right(); return;
      case 0x0D: end(cursor_); return;
      case 0x20: if (!s_.space_not_select) end(cursor_); return;
      case 0x1B: if (!s_.escape_disabled) end(0); return;
      case 0x100: return;
      default: break;
    }
    if (code > 0x100) {
      choose(code & 0xFF);
    } else if (!after_prefix) {
      choose(selector(code));
    }
  }

 private:
  const std::vector<ModelPage>& pages_;
  const MenuSettings& s_;
  bool horizontal_;
  int64_t page_ = 0, cursor_ = 1;
  bool prefix_ = false;

  int64_t n() const { return pages_[page_].count; }
  int64_t g() const { return horizontal_ ? s_.columns : pages_[page_].group; }
  // The group (a column, or a row in H) and the place inside it.
  int64_t group_of(int64_t e) const { return (e - 1) / g(); }
  int64_t place_of(int64_t e) const { return (e - 1) % g(); }
  int64_t at(int64_t group, int64_t place) const { return group * g() + place + 1; }
  bool held(int64_t e) const { return e >= 1 && e <= n(); }

  void end(int64_t r) {
    ended = true;
    result = r;
  }
  void choose(int64_t e) {
    if (e < 1 || e > n()) return;
    cursor_ = e;
    if (s_.select_on_key) end(e);
  }
  int64_t selector(int32_t code) const {
    if (s_.selector_keys == 0) return 0;
    int32_t k = code & 0xFF;
    if (k >= 'a' && k <= 'z') k -= 32;
    for (int64_t e = s_.select_on_key ? cursor_ : cursor_ + 1; e <= n(); ++e)
      if (pages_[page_].keys[e - 1] == k) return e;
    for (int64_t e = 1; e < cursor_; ++e)
      if (pages_[page_].keys[e - 1] == k) return e;
    return 0;
  }
  bool next_page() {
    if (page_ + 1 >= (int64_t)pages_.size()) return false;
    ++page_;
    cursor_ = 1;
    return true;
  }
  bool previous_page(bool to_last) {
    if (page_ == 0) return false;
    --page_;
    cursor_ = to_last ? n() : 1;
    return true;
  }
  // Along the entry numbers, and across the groups at the same place.
  int64_t step(int64_t by) const { return held(cursor_ + by) ? cursor_ + by : cursor_; }
  bool crosses(bool along_rows) const { return s_.cross_page_moves && horizontal_ == along_rows; }
  void down() {
    if (crosses(false) && cursor_ == n()) {
      next_page();
    } else {
      cursor_ = step(horizontal_ ? g() : 1);
    }
  }
  void up() {
    if (crosses(false) && cursor_ == 1) {
      previous_page(true);
    } else {
      cursor_ = step(horizontal_ ? -g() : -1);
    }
  }
  void right() {
    if (crosses(true) && cursor_ == n()) {
      next_page();
    } else {
      cursor_ = step(horizontal_ ? 1 : g());
    }
  }
  void left() {
    if (crosses(true) && cursor_ == 1) {
      previous_page(true);
    } else {
      cursor_ = step(horizontal_ ? -1 : -g());
    }
  }
  // The first and last entry of the cursor's group, and the entries at its
  // place in the first and the last group that has one.
  int64_t group_first() const { return at(group_of(cursor_), 0); }
  int64_t group_last() const { return std::min(at(group_of(cursor_), g() - 1), n()); }
  int64_t place_first() const { return place_of(cursor_) + 1; }
  int64_t place_last() const {
    int64_t last = (n() - 1 - place_of(cursor_)) / g();
    return at(last, place_of(cursor_));
  }
  int64_t row_start() const { return horizontal_ ? group_first() : place_first(); }
  int64_t row_end() const { return horizontal_ ? group_last() : place_last(); }
  int64_t column_top() const { return horizontal_ ? place_first() : group_first(); }
  int64_t column_bottom() const { return horizontal_ ? place_last() : group_last(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t flags = in.byte();
  uint8_t choice = in.byte();
  uint8_t rows = in.byte();
  uint8_t columns = in.byte();
  uint8_t marks = in.byte();
  uint8_t steps = in.byte();
  bool codes = (flags & 0x40) != 0;
  bool may_run_out = !codes && (flags & 0x80) != 0;

  sim::Machine machine;
  machine.environment_from_process = false;
  int page_total = in.byte() % 6 + 1;
  std::vector<test_menu::Page> pages(page_total);
  std::vector<int> counts;
  for (auto& page : pages) {
    int n = in.byte() % 40 + 1;
    page.title = counts.size() % 2 ? "Title" : "";
    page.entries = test_menu::numbered(n);
    counts.push_back(n);
  }
  if (codes) {
    std::vector<uint16_t>& answers = machine.interrupts[KEY_INTERRUPT];
    while (!in.empty() && answers.size() < MAX_KEYS) answers.push_back(in.word());
    answers.push_back(0x0D);  // Enter always ends the menu
  } else {
    std::string keys = in.bytes(MAX_KEYS);
    machine.keys.assign(keys.begin(), keys.end());
    if (!may_run_out) machine.keys.push_back(0x0D);
  }
  sim::boot(machine);

  init_settings();
  derive_program_names(machine.program.c_str());
  MenuSettings& s = settings;
  s.fill_order = flags % 3;
  if (flags & 0x04) s.cross_page_moves = 0;
  s.select_on_key = (flags >> 3) & 1;
  s.space_not_select = (flags >> 4) & 1;
  s.escape_disabled = (flags >> 5) & 1;
  s.selector_keys = choice % 3;
  s.start_page = (choice >> 2) == 63 ? 32767 : (int16_t)((choice >> 2) % 10 + 1);
  s.rows = large_or_small(rows, 20);
  s.columns = large_or_small(columns, 6);
  s.cursor_mark_template = MARKS[marks % 7];
  s.plain_mark_template = MARKS[(marks / 7) % 7];
  if (steps & 1) s.row_step = large_or_small(steps, 5);
  if (steps & 2) s.column_step = large_or_small((uint8_t)(steps ^ 0x80), 30);
  s.key_interrupt = codes ? KEY_INTERRUPT : WATCHING_INTERRUPT;
  s.key_interrupt_only = codes ? 1 : 0;

  test_menu::build(pages);
  std::vector<ModelPage> model_pages;
  for (MenuPage* p = page_ring.next; p != &page_ring; p = p->next) {
    ModelPage page{p->entry_count, p->rows_used, {}};
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next) {
      FUZZ_CHECK(screen_position(e->cursor_address));
      page.keys.push_back(e->select_key);
    }
    model_pages.push_back(page);
  }
  // The keys through the rules, up to the one that ends the menu.
  Menu menu(model_pages, s);
  if (codes) {
    for (uint16_t code : machine.interrupts[KEY_INTERRUPT]) {
      if (menu.ended) break;
      menu.key(code >= 0x8000 ? -1 : code);
    }
  } else {
    for (uint8_t key : machine.keys) {
      if (menu.ended) break;
      menu.key(key);
    }
    if (!menu.ended) menu.key(-1);  // the read that finds no key left
  }

  int16_t result = -1;
  int place = 0;
  int code = sim::run([&] {
    result = selection_loop();
    place = place_of(current_page);
    exit_program(0);
  });

  FUZZ_CHECK(code == 0 || (code == sim::KEYS_RAN_OUT && may_run_out));
  const std::vector<sim::InterruptCall>& calls = sim::interrupt_calls();
  FUZZ_CHECK(!calls.empty());
  for (const sim::InterruptCall& c : calls) {
    FUZZ_CHECK(c.number == s.key_interrupt && c.ax == s.key_interrupt_ax);
    FUZZ_CHECK(c.dx >= 1 && c.dx <= page_total);
    FUZZ_CHECK(c.cx == counts[c.dx - 1]);
    FUZZ_CHECK(c.bx >= 1 && c.bx <= c.cx);
  }
  // Every read where the rules put it, and the same end.
  FUZZ_CHECK(calls.size() == menu.reads.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    const Read& r = menu.reads[i];
    FUZZ_CHECK(calls[i].bx == r.cursor && calls[i].cx == r.count && calls[i].dx == r.page);
  }
  FUZZ_CHECK(menu.ended == (code == 0));
  if (code == 0) {
    FUZZ_CHECK(result == menu.result && place == menu.page());
    FUZZ_CHECK(result >= 0 && result <= current_entry_count);
    FUZZ_CHECK(result != 0 || !s.escape_disabled);
    FUZZ_CHECK(place == calls.back().dx);
    FUZZ_CHECK(current_entry_count == counts[place - 1]);
  }
  fuzz::clean_up();
  return 0;
}
