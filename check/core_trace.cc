// The core's run for the check, through the observers of platform/sim.
#include "check/core_trace.h"

#include <fcntl.h>
#include <setjmp.h>
#include <stdio.h>
#include <unistd.h>

#include "base/settings.h"
#include "platform/platform.h"

namespace sim {

namespace {

CoreTrace* tracing = nullptr;
jmp_buf run_ended;

long entries_now() {
  long n = current_entry_count;
  for (MenuPage* p : ring_pages())
    if (p != current_page) n += p->entry_count;
  return n;
}

void on_read(int32_t offset) {
  ReadSnapshot s;
  s.offset = offset;
  s.pages = ring_pages().size();
  s.page = current_page;
  if (current_page != nullptr && current_page->title != nullptr) s.page_title_text = current_page->title;
  s.entries = entries_now();
  s.entries_on_page = current_entry_count;
  s.blocks = tracing->blocks.size();
  s.title_marker = settings.title_marker;
  s.page_marker = settings.page_marker;
  tracing->reads.push_back(s);
}

void on_alloc(void* block, uint16_t size, bool lasting) {
  tracing->blocks.push_back({block, size, false, lasting});
}
void on_free(void* block) { tracing->blocks.push_back({block, 0, true, false}); }
void on_exit(uint8_t code) {
  tracing->exit_code = code;
  longjmp(run_ended, 1);
}

}  // namespace

std::vector<MenuPage*> ring_pages() {
  std::vector<MenuPage*> pages;
  if (page_ring.next == nullptr) return pages;
  for (MenuPage* p = page_ring.next; p != &page_ring; p = p->next) pages.push_back(p);
  return pages;
}

void run_traced(const Machine& given, CoreTrace* trace) {
  Machine m = given;
  m.keys.clear();
  m.capture_streams = true;
  m.stdin_from_process = false;
  m.stdin_device = true;
  *trace = CoreTrace();
  tracing = trace;
  // A run that ends before it makes its ring (an option error of the
  // command line) must not show an earlier run's.
  page_ring.next = page_ring.prev = nullptr;
  current_page = nullptr;
  current_entry_count = 0;
  name_list.next = nullptr;
  fflush(stderr);
  int saved = dup(2);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 2);
  line_hook = on_read;
  alloc_hook = on_alloc;
  free_hook = on_free;
  exit_hook = on_exit;
  attach_host(nullptr);
  boot(m);
  if (setjmp(run_ended) == 0) program_main();
  line_hook = nullptr;
  alloc_hook = nullptr;
  free_hook = nullptr;
  exit_hook = nullptr;
  tracing = nullptr;
  if (saved >= 0) {
    dup2(saved, 2);
    close(saved);
  }
  if (null >= 0) close(null);
}

}  // namespace sim
