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

// Saving and restoring walk the same fields in the same order (fields()),
// each with one of these two: so neither can miss what the other has.
class Writer {
 public:
  template <typename T>
  void value(T* v) {
    bytes_.append((const char*)v, sizeof *v);
  }
  void bytes(void* from, size_t n) { bytes_.append((const char*)from, n); }
  void text(std::string* t) {
    size_t n = t->size();
    value(&n);
    bytes_ += *t;
  }
  // A vector of records without pointers in them, copied as they lie.
  template <typename T>
  void plain(std::vector<T>* items) {
    size_t n = items->size();
    value(&n);
    if (n > 0) bytes(items->data(), n * sizeof(T));
  }
  template <typename T>
  size_t count(const std::vector<T>& items) {
    size_t n = items.size();
    value(&n);
    return n;
  }
  const std::string& saved() const { return bytes_; }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(const std::string& saved) : saved_(saved) {}
  template <typename T>
  void value(T* v) {
    bytes(v, sizeof *v);
  }
  void bytes(void* to, size_t n) {
    if (at_ + n > saved_.size()) cut_short();
    memcpy(to, saved_.data() + at_, n);
    at_ += n;
  }
  void text(std::string* t) {
    size_t n = 0;
    value(&n);
    t->assign(n, '\0');
    if (n > 0) bytes(&(*t)[0], n);
  }
  template <typename T>
  void plain(std::vector<T>* items) {
    size_t n = 0;
    value(&n);
    items->resize(n);
    if (n > 0) bytes(items->data(), n * sizeof(T));
  }
  template <typename T>
  size_t count(const std::vector<T>&) {
    size_t n = 0;
    value(&n);
    return n;
  }

 private:
  [[noreturn]] static void cut_short() {
    static const char message[] = "sim: the records of a run were cut short\n";
    write_all(2, message, sizeof message - 1);
    _Exit(125);
  }
  const std::string& saved_;
  size_t at_ = 0;
};

// The records and the cursors into the scripts, and the memory pages
// touched (listed first, so that restoring knows them before their bytes).
template <typename Io>
void fields(Io& io, detail::State& s) {
  io.value(&s.all_touched);
  io.plain(&s.touched);
  for (uint16_t page : s.touched)
    io.bytes(&s.memory[(uint32_t)page << detail::PAGE_SHIFT], 1u << detail::PAGE_SHIFT);
  io.text(&s.console);
  io.text(&s.out);
  io.text(&s.err);
  io.plain(&s.calls);
  io.plain(&s.writes);
  io.plain(&s.break_writes);
  s.key_table_calls.resize(io.count(s.key_table_calls));
  for (KeyTableCall& call : s.key_table_calls) {
    io.value(&call.function);
    io.value(&call.key);
    io.text(&call.entry);
  }
  io.value(&s.roll_keys);
  io.value(&s.break_state);
  io.value(&s.signal_ignored);
  io.value(&s.stdin_reopened);
  io.value(&s.heap_used);
  io.value(&s.file_reads);
  io.plain(&s.lines_read);
  io.plain(&s.blocks);
  io.text(&s.released_bytes);
  io.value(&s.exit_code);
  io.value(&s.next_key);
  io.plain(&s.next_answer);
  io.value(&s.used_up_calls);
}

}  // namespace

std::string save_run() {
  detail::State& s = state();
  // Once memory() was handed out, every page may have been written.
  if (s.all_touched) {
    s.touched.clear();
    for (uint32_t page = 0; page < detail::PAGE_COUNT; ++page) {
      s.touched.push_back((uint16_t)page);
      s.page_touched[page] = 1;
    }
  }
  Writer w;
  fields(w, s);
  return w.saved();
}

void restore_run(const std::string& saved) {
  detail::State& s = state();
  // The pages this process wrote since its boot are cleared first: the run
  // saved started from the same memory, and wrote every page it changed.
  detail::clear_touched_pages();
  Reader r(saved);
  fields(r, s);
  for (uint16_t page : s.touched) s.page_touched[page] = 1;
}

}  // namespace sim
