// Fuzz target: the selection loop fed arbitrary key codes on an arbitrary
// menu. Pages are built and laid out from the input, the loop runs with the
// input's keys from the simulated console (or its codes from a key
// interrupt), and the run ends when an entry is chosen, the menu is
// cancelled, or the keys run out (the simulated machine then ends the run
// with status 125, caught at the platform seam).
//
// Checked at every key read, through the registers the key interrupt
// receives: the page number lies between 1 and the number of pages, the
// entry count is that page's, and the cursor lies between 1 and it. At the
// end: the result is 0 (only when cancelling is allowed) or an entry of
// the page shown last, and that page is the one of the last key read. Every
// entry's cursor address is a screen position of row and column 1 or more.
//
// Input: four bytes of settings, a byte for the marks, a byte for the
// steps between entries, a byte for the number of pages and one for each
// page's entry count, then the keys (bytes) or codes (16-bit words).
#include <stdlib.h>
#include <string.h>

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
  for (MenuPage* p = page_ring.next; p != &page_ring; p = p->next)
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next)
      FUZZ_CHECK(screen_position(e->cursor_address));

  int16_t result = -1;
  int place = 0;
  int code = fuzz::run_trapped([&] {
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
  if (code == 0) {
    FUZZ_CHECK(result >= 0 && result <= current_entry_count);
    FUZZ_CHECK(result != 0 || !s.escape_disabled);
    FUZZ_CHECK(place == calls.back().dx);
    FUZZ_CHECK(current_entry_count == counts[place - 1]);
  }
  fuzz::clean_up();
  return 0;
}
