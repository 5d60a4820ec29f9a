// The records of a run as bytes and back, so that a run made in a child
// process can be looked at in the parent as though it had been made there
// (tests/exit_trap.h): what the program wrote, the memory pages it touched,
// and how far it got through the key script and the interrupt answers.
#include <stdlib.h>
#include <string.h>

#include "platform/sim/sim.h"
#include "platform/sim/state.h"

namespace sim {

namespace {

using detail::state;

class Writer {
 public:
  template <typename T>
  void put(const T& value) {
    bytes_.append((const char*)&value, sizeof value);
  }
  void put_text(const std::string& text) {
    put(text.size());
    bytes_ += text;
  }
  // A vector of records without pointers in them, copied as they lie.
  template <typename T>
  void put_plain(const std::vector<T>& items) {
    put(items.size());
    if (!items.empty()) bytes_.append((const char*)items.data(), items.size() * sizeof(T));
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  template <typename T>
  void get(T* value) {
    take(value, sizeof *value);
  }
  void take(void* to, size_t n) {
    if (at_ + n > bytes_.size()) cut_short();
    memcpy(to, bytes_.data() + at_, n);
    at_ += n;
  }
  void get_text(std::string* text) {
    size_t n = 0;
    get(&n);
    text->assign(n, '\0');
    if (n > 0) take(&(*text)[0], n);
  }
  template <typename T>
  void get_plain(std::vector<T>* items) {
    size_t n = 0;
    get(&n);
    items->resize(n);
    if (n > 0) take(items->data(), n * sizeof(T));
  }

 private:
  [[noreturn]] static void cut_short() {
    static const char message[] = "sim: the records of a run were cut short\n";
    write_all(2, message, sizeof message - 1);
    _Exit(125);
  }
  const std::string& bytes_;
  size_t at_ = 0;
};

}  // namespace

std::string save_run() {
  const detail::State& s = state();
  Writer w;
  w.put(s.all_touched);
  std::vector<uint16_t> pages = s.touched;
  if (s.all_touched) {
    pages.clear();
    for (uint32_t page = 0; page < detail::PAGE_COUNT; ++page) pages.push_back((uint16_t)page);
  }
  w.put_plain(pages);
  for (uint16_t page : pages)
    w.bytes().append((const char*)&s.memory[(uint32_t)page << detail::PAGE_SHIFT],
                     1u << detail::PAGE_SHIFT);
  w.put_text(s.console);
  w.put_text(s.out);
  w.put_text(s.err);
  w.put_plain(s.calls);
  w.put_plain(s.writes);
  w.put_plain(s.break_writes);
  w.put(s.key_table_calls.size());
  for (const KeyTableCall& call : s.key_table_calls) {
    w.put(call.function);
    w.put(call.key);
    w.put_text(call.entry);
  }
  w.put(s.roll_keys);
  w.put(s.break_state);
  w.put(s.signal_ignored);
  w.put(s.stdin_reopened);
  w.put(s.heap_used);
  w.put(s.file_reads);
  w.put(s.next_key);
  w.put_plain(s.next_answer);
  w.put(s.used_up_calls);
  return w.bytes();
}

void restore_run(const std::string& saved) {
  detail::State& s = state();
  Reader r(saved);
  // The pages this process wrote since its boot are cleared first: the run
  // saved started from the same memory, and wrote every page it changed.
  for (uint16_t page : s.touched) {
    memset(&s.memory[(uint32_t)page << detail::PAGE_SHIFT], 0, 1u << detail::PAGE_SHIFT);
    s.page_touched[page] = 0;
  }
  if (s.all_touched) memset(s.page_touched.data(), 0, detail::PAGE_COUNT);
  r.get(&s.all_touched);
  r.get_plain(&s.touched);
  for (uint16_t page : s.touched) {
    s.page_touched[page] = 1;
    r.take(&s.memory[(uint32_t)page << detail::PAGE_SHIFT], 1u << detail::PAGE_SHIFT);
  }
  r.get_text(&s.console);
  r.get_text(&s.out);
  r.get_text(&s.err);
  r.get_plain(&s.calls);
  r.get_plain(&s.writes);
  r.get_plain(&s.break_writes);
  size_t calls = 0;
  r.get(&calls);
  s.key_table_calls.resize(calls);
  for (KeyTableCall& call : s.key_table_calls) {
    r.get(&call.function);
    r.get(&call.key);
    r.get_text(&call.entry);
  }
  r.get(&s.roll_keys);
  r.get(&s.break_state);
  r.get(&s.signal_ignored);
  r.get(&s.stdin_reopened);
  r.get(&s.heap_used);
  r.get(&s.file_reads);
  r.get(&s.next_key);
  r.get_plain(&s.next_answer);
  r.get(&s.used_up_calls);
}

}  // namespace sim
