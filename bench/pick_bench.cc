// Host benchmarks of pick over the simulated machine: the scan and layout of
// growing batch files, selection by name, and the cost and console bytes of
// one key in the menu. The key benchmarks also check that a cursor move
// writes exactly the two entry redraws and a page change nothing beyond the
// erase, the draw and those two redraws; a run that breaks this fails.
//
//   pick_bench [--smoke] [google-benchmark flags]
//
// --smoke runs every benchmark once with tiny sizes (the ctest smoke test).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"
#include "bench/batch_maker.h"
#include "menu/model.h"
#include "menu/scanner.h"
#include "menu/select.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "screen/layout.h"
#include "screen/selection.h"
#include "shell/batch.h"

namespace {

using Clock = std::chrono::steady_clock;

bool smoke = false;
bool failed = false;  // a benchmark found a fault; the exit status says so

void fail(benchmark::State& state, const std::string& why) {
  failed = true;
  state.SkipWithError(why.c_str());
}
std::string work_dir;  // generated batch files live here, removed at the end
std::vector<std::string> made_files;

const char* const PROGRAM = "C:\\PICK.EXE";

// The path of a generated batch file, written once per name.
std::string batch_file(const std::string& name, const std::string& bytes) {
  std::string path = work_dir + "/" + name;
  static std::map<std::string, bool> written;
  if (!written[path]) {
    if (!batch_maker::write_file(path, bytes)) abort();
    written[path] = true;
    made_files.push_back(path);
  }
  return path;
}

std::string lines_file(long lines) {
  return batch_file("lines-" + std::to_string(lines) + ".bat", batch_maker::make(lines));
}

double file_size(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  fseek(f, 0, SEEK_END);
  double size = (double)ftell(f);
  fclose(f);
  return size;
}

void boot(const std::string& path, const std::vector<uint8_t>& keys = {},
          const std::string& stdin_bytes = "", const std::string& tail = "") {
  sim::Machine m;
  m.program = PROGRAM;
  m.environment_from_process = false;
  m.keep_released_bytes = false;  // what it costs is the simulator's, not pick's
  m.batch_name = path;
  m.keys = keys;
  m.tail = tail;
  if (!stdin_bytes.empty()) {
    m.stdin_device = false;
    m.stdin_bytes = stdin_bytes;
  }
  sim::boot(m);
}

// The state a run has before its scan.
void start_run() {
  init_settings();
  derive_program_names(PROGRAM);
  init_page_ring(&page_ring);
  init_entry_list(&name_list);
}

// Every block the core holds since the last boot, from the simulated
// machine's record of blocks, so that each iteration gives back all it
// took: the core itself releases only its working buffers, and entries in
// the same place on different pages share their layout strings.
std::vector<void*> held_blocks() {
  std::vector<void*> held;
  for (const sim::BlockRecord& b : sim::block_records()) {
    if (!b.released) {
      held.push_back(const_cast<void*>(b.block));
      continue;
    }
    std::vector<void*>::reverse_iterator at = std::find(held.rbegin(), held.rend(), b.block);
    if (at != held.rend()) held.erase(std::next(at).base());
  }
  return held;
}

// Gives back blocks a run allocated, so that iterations do not pile up.
void release_menu(const std::vector<void*>& blocks) {
  for (void* block : blocks) platform_free(block);
  init_page_ring(&page_ring);
  init_entry_list(&name_list);
}

// Gives back everything the core holds since the last boot.
void release_menu() { release_menu(held_blocks()); }

struct Counts {
  long pages = 0, entries = 0;
};

Counts count_menu() {
  Counts c;
  for (MenuPage* p = page_ring.next; p != &page_ring; p = p->next) {
    ++c.pages;
    c.entries += p->entry_count;
  }
  return c;
}

// Runs body under the exit trap; false (and the benchmark failed) when the
// program ended on the way.
bool survives(benchmark::State& state, const std::function<void()>& body) {
  int code = sim::run(body);
  if (code == -1) return true;
  fail(state, "the run ended with exit code " + std::to_string(code) + ": " +
                  sim::stderr_bytes());
  return false;
}

// --- Scan and layout -------------------------------------------------------

void scan_benchmark(benchmark::State& state, bool with_layout) {
  const long lines = state.range(0);
  const std::string path = lines_file(lines);
  Counts counts;
  long reads = 0;
  for (auto _ : state) {
    boot(path);  // each run's records from the start
    start_run();
    long reads_before = sim::file_reads();
    Clock::time_point begin = Clock::now();
    bool ok = survives(state, [&] {
      scan_batch_file(path.c_str());
      if (with_layout) layout_every_page();
    });
    Clock::time_point end = Clock::now();
    if (!ok) return;
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    reads = sim::file_reads() - reads_before;
    counts = count_menu();
    release_menu();
  }
  state.counters["lines"] = (double)lines;
  state.counters["bytes"] = file_size(path);
  state.counters["entries"] = (double)counts.entries;
  state.counters["pages"] = (double)counts.pages;
  state.counters["host_reads"] = (double)reads;
  state.counters["per_line"] = benchmark::Counter(
      (double)lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Scan(benchmark::State& state) { scan_benchmark(state, false); }
void BM_ScanAndLayout(benchmark::State& state) { scan_benchmark(state, true); }

// One page of n entries (-r n -c 1): appending walks the page's list from
// its head, so the cost per entry grows with the page capacity. That walk
// is how the lists are made; the capacity bounds it.
void BM_FullPage(benchmark::State& state) {
  const long n = state.range(0);
  const std::string path = batch_file(
      "page-" + std::to_string(n) + ".bat",
      batch_maker::make_entries(n, ":PICK = -r " + std::to_string(n) + " -c 1"));
  Counts counts;
  for (auto _ : state) {
    boot(path);
    start_run();
    Clock::time_point begin = Clock::now();
    bool ok = survives(state, [&] {
      scan_batch_file(path.c_str());
      layout_every_page();
    });
    Clock::time_point end = Clock::now();
    if (!ok) return;
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    counts = count_menu();
    release_menu();
  }
  state.counters["pages"] = (double)counts.pages;
  state.counters["per_entry"] = benchmark::Counter(
      (double)n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// --- Selection by name -----------------------------------------------------

// n titles "Entry 1" .. "Entry n" in pages of 20; n names of which only the
// last, "entry n", matches, and only the last title: every name is tried
// against every title.
const long NAMES = 1000;

std::string titles_file(long n) {
  return batch_file("titles-" + std::to_string(n) + ".bat",
                    batch_maker::make_entries(n, ":PICK = -c 2"));
}

std::vector<std::string> names(long n) {
  std::vector<std::string> out;
  for (long i = 1; i < n; ++i) out.push_back("Name " + std::to_string(i));
  out.push_back("entry " + std::to_string(n));
  return out;
}

void BM_SelectByName(benchmark::State& state) {
  const long n = state.range(0);
  const std::string path = titles_file(n);
  boot(path);
  start_run();
  bool ok = survives(state, [&] {
    open_batch_context();
    for (const std::string& name : names(n)) append_entry(&name_list, name.c_str(), 0, 0);
    scan_batch_file(path.c_str());
  });
  if (!ok) return;
  int16_t found = 0;
  for (auto _ : state) {
    Clock::time_point begin = Clock::now();
    found = select_by_name();
    Clock::time_point end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }
  if (found != 1 || sim::batch_position() == 0) fail(state, "the last name did not match");
  release_menu();
  state.counters["comparisons"] = (double)n * (double)n;
  state.counters["per_comparison"] = benchmark::Counter(
      (double)n * (double)n,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Collecting n names: every name is appended at the end of the name list,
// walking it from its head.
void BM_CollectNames(benchmark::State& state) {
  const long n = state.range(0);
  const std::vector<std::string> list = names(n);
  const std::string path = titles_file(10);
  for (auto _ : state) {
    boot(path);
    start_run();
    Clock::time_point begin = Clock::now();
    bool ok = survives(state, [&] {
      for (const std::string& name : list) append_entry(&name_list, name.c_str(), 0, 0);
    });
    Clock::time_point end = Clock::now();
    if (!ok) return;
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    release_menu();
  }
  state.counters["per_name"] = benchmark::Counter(
      (double)n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A whole run, in-process: n names from redirected standard input, the scan
// of n titles, the selection; it ends with exit code 0.
void BM_WholeRunByName(benchmark::State& state) {
  const long n = state.range(0);
  const std::string path = titles_file(n);
  std::string input;
  for (const std::string& name : names(n)) input += name + "\r\n";
  for (auto _ : state) {
    boot(path, {}, input);
    Clock::time_point begin = Clock::now();
    int code = sim::run(program_main);
    Clock::time_point end = Clock::now();
    if (code != 0) {
      fail(state, "exit code " + std::to_string(code));
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    release_menu();
  }
}

// --- One key in the menu ---------------------------------------------------

// The bytes of one entry draw in the selection loop's cursor or plain form.
std::string entry_form(MenuEntry* e, bool cursor_form) {
  std::string s = settings.erase_attr;
  s += e->cursor_address;
  s += std::string((size_t)e->width, ' ');
  s += e->cursor_address;
  s += cursor_form ? settings.cursor_mark_attr : settings.plain_mark_attr;
  s += cursor_form ? e->cursor_mark : e->plain_mark;
  s += cursor_form ? settings.cursor_title_attr : settings.plain_title_attr;
  s += e->title;
  return s;
}

MenuPage* page_at(int n) {
  MenuPage* p = &page_ring;
  for (int i = 0; i < n; ++i) p = p->next;
  return p;
}

MenuEntry* entry_of(MenuPage* page, int n) {
  MenuEntry* e = &page->entries;
  for (int i = 0; i < n; ++i) e = e->next;
  return e;
}

// What erase_page and draw_page write for a page of a menu of several pages.
std::string erase_form(MenuPage* page) {
  std::string s = settings.erase_attr;
  s += settings.page_no_goto;
  s += std::string((size_t)page->line_width, ' ');
  for (MenuEntry* e = page->entries.next; e != nullptr; e = e->next)
    s += std::string(e->cursor_address) + std::string((size_t)e->width, ' ');
  return s;
}

std::string draw_form(MenuPage* page) {
  std::string s = settings.page_no_goto;
  s += settings.page_no_attr;
  s += page->label;
  s += settings.page_title_attr;
  s += page->title;
  for (MenuEntry* e = page->entries.next; e != nullptr; e = e->next) {
    s += e->cursor_address;
    s += settings.plain_mark_attr;
    s += e->plain_mark;
    s += settings.plain_title_attr;
    s += e->title;
  }
  return s;
}

std::string finish_form(MenuPage* page) {
  int bottom = settings.fill_order == FILL_H ? page->entry_count : page->rows_used;
  return std::string(entry_of(page, bottom)->cursor_address) + "\r\n\r\n";
}

// The console bytes of the menu run with the given keys before Escape.
std::string menu_bytes(const std::string& path, std::vector<uint8_t> keys) {
  keys.push_back(0x1B);
  boot(path, keys);
  selection_loop();
  return sim::console_bytes();
}

// The menu of the key benchmarks; bench/dos_figures.py runs PICK.EXE on the
// same file, whose menu fits in the DOS segment.
const long KEY_FILE_LINES = 100;

const uint8_t DOWN = 0x18, UP = 0x05, NEXT = 0x0E, PREVIOUS = 0x10;

// Builds the menu of the 100-line file (three pages) and checks what one key writes:
// a cursor move exactly the two entry redraws, a page change the erase of
// the old page, the draw of the new one and the two redraws. Returns the
// bytes of the key, or an empty string after failing the benchmark; *menu
// is every block the menu holds.
std::string checked_key_bytes(benchmark::State& state, const std::string& path, bool page_change,
                              std::vector<void*>* menu) {
  start_run();
  if (!survives(state, [&] {
        open_batch_context();
        scan_batch_file(path.c_str());
        layout_every_page();
      }))
    return "";
  *menu = held_blocks();
  std::string base = menu_bytes(path, {});
  std::string one = menu_bytes(path, {page_change ? NEXT : DOWN});
  MenuPage* first = page_at(1);
  std::string head = base.substr(0, base.size() - finish_form(first).size());
  std::string key;
  MenuPage* last = first;
  if (page_change) {
    MenuPage* second = page_at(2);
    key = erase_form(first) + draw_form(second) + entry_form(entry_of(second, 1), false) +
          entry_form(entry_of(second, 1), true);
    last = second;
  } else {
    key = entry_form(entry_of(first, 1), false) + entry_form(entry_of(first, 2), true);
  }
  if (one != head + key + finish_form(last)) {
    fail(state, "one key wrote other bytes than the loop's redraws");
    return "";
  }
  state.counters["first_frame_bytes"] = (double)head.size();
  state.counters["key_bytes"] = (double)key.size();
  return key;
}

void key_benchmark(benchmark::State& state, bool page_change) {
  const long keys_per_run = state.range(0);
  const std::string path = lines_file(KEY_FILE_LINES);
  std::vector<void*> menu;
  if (checked_key_bytes(state, path, page_change, &menu).empty()) return;
  std::vector<uint8_t> keys;
  for (long i = 0; i < keys_per_run; ++i)
    keys.push_back(page_change ? (i % 2 == 0 ? NEXT : PREVIOUS) : (i % 2 == 0 ? DOWN : UP));
  keys.push_back(0x1B);
  for (auto _ : state) {
    boot(path, keys);
    Clock::time_point begin = Clock::now();
    selection_loop();
    Clock::time_point end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }
  release_menu(menu);
  state.counters["per_key"] = benchmark::Counter(
      (double)keys_per_run,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_KeyCursorMove(benchmark::State& state) { key_benchmark(state, false); }
void BM_KeyPageChange(benchmark::State& state) { key_benchmark(state, true); }

void register_all() {
  using benchmark::RegisterBenchmark;
  std::vector<benchmark::internal::Benchmark*> all;
  auto sized = [&](const char* name, void (*fn)(benchmark::State&), std::vector<long> full,
                   std::vector<long> tiny) {
    auto* b = RegisterBenchmark(name, fn);
    for (long n : smoke ? tiny : full) b->Arg(n);
    all.push_back(b);
  };
  sized("BM_Scan", BM_Scan, {100, 1000, 10000, 100000}, {100});
  sized("BM_ScanAndLayout", BM_ScanAndLayout, {100, 1000, 10000, 100000}, {100});
  sized("BM_FullPage", BM_FullPage, {10, 100, 1000}, {10});
  sized("BM_SelectByName", BM_SelectByName, {NAMES}, {10});
  sized("BM_WholeRunByName", BM_WholeRunByName, {NAMES}, {10});
  sized("BM_CollectNames", BM_CollectNames, {100, 1000, 10000}, {10});
  sized("BM_KeyCursorMove", BM_KeyCursorMove, {1000}, {4});
  sized("BM_KeyPageChange", BM_KeyPageChange, {1000}, {4});
  for (auto* b : all) {
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
    if (smoke) b->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (strcmp(argv[i], "--smoke") == 0)
      smoke = true;
    else
      args.push_back(argv[i]);
  }
  char dir[] = "/tmp/pick-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 2;
  work_dir = dir;

  register_all();
  int count = (int)args.size();
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  for (const std::string& f : made_files) unlink(f.c_str());
  rmdir(work_dir.c_str());
  return failed ? 1 : 0;
}
