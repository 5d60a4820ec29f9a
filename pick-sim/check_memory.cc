// What the heaps of the DOS builds make of a run the check traced: every
// block the core asked for and gave back, each known for what it holds (an
// entry of the menu, a page, a word list, a text), replayed through each
// build's heap (pick-sim/dos_heap.h).
#include "pick-sim/check_memory.h"

#include <string.h>

#include <map>
#include <set>

#include "base/limits.h"

namespace sim {

std::vector<BuildMemory> dos_memory(const CoreTrace& trace, const std::vector<MenuEntry*>& entries,
                                    const char* environment_value) {
  std::map<void*, long> entry_number;
  std::set<void*> pages;
  std::map<void*, long> placed_number;  // an entry's cursor address: laid out
  for (size_t i = 0; i < entries.size(); ++i) {
    entry_number[entries[i]] = (long)i + 1;
    if (entries[i]->cursor_address != nullptr) placed_number[entries[i]->cursor_address] = (long)i + 1;
  }
  for (MenuPage* p : ring_pages()) pages.insert(p);
  std::set<void*> records;  // the names' records
  for (MenuEntry* e = name_list.next; e != nullptr; e = e->next) records.insert(e);
  const std::vector<TracedBlock>& traced = trace.blocks;

  // The blocks alive at the end, by their host address.
  std::map<void*, size_t> live;
  for (size_t i = 0; i < traced.size(); ++i) {
    if (traced[i].release) {
      live.erase(traced[i].block);
    } else {
      live[traced[i].block] = i;
    }
  }
  std::map<size_t, void*> live_at;
  for (auto& l : live) live_at[l.second] = l.first;

  std::vector<HeapEvent> events;
  // The simulated environment lookup hands out the host's value; DOS's
  // keeps a copy.
  if (environment_value != nullptr)
    events.push_back({HeapEvent::TEXT, false, (size_t)-1, (uint16_t)(strlen(environment_value) + 1), 0, 0});
  std::map<void*, size_t> open;  // host address -> block number
  for (size_t i = 0; i < traced.size(); ++i) {
    const TracedBlock& t = traced[i];
    if (t.release) {
      auto it = open.find(t.block);
      if (it == open.end()) continue;
      events.push_back({HeapEvent::TEXT, true, it->second, 0, 0, 0});
      open.erase(it);
      continue;
    }
    open[t.block] = i;
    HeapEvent e = {HeapEvent::TEXT, false, i, t.size, 0, 0};
    auto l = live_at.find(i);
    if (l != live_at.end()) {
      void* p = l->second;
      if (entry_number.count(p)) {
        e.kind = HeapEvent::ENTRY;
        e.entry = entry_number[p];
      } else if (placed_number.count(p)) {
        e.placed = placed_number[p];
      } else if (records.count(p)) {
        e.kind = HeapEvent::ENTRY;
      } else if (pages.count(p)) {
        e.kind = HeapEvent::PAGE;
      }
    } else if (t.size == sizeof(MenuPage)) {
      e.kind = HeapEvent::PAGE;  // a page dropped at the end
    } else if (t.size == WORD_SLOTS * sizeof(char*)) {
      e.kind = HeapEvent::WORDS;
    }
    events.push_back(e);
  }

  std::vector<BuildMemory> out;
  for (const DosBuild& build : DOS_BUILDS) {
    BuildMemory m;
    m.build = &build;
    m.outcome = replay_heap(build, events);
    if (!m.outcome.fits) {
      // The entries read (or, once all are, laid out) before the block that
      // did not fit: the program holds those.
      long read = 0, placed = 0;
      for (size_t i = 0; i < m.outcome.failed_event; ++i) {
        if (events[i].release) continue;
        if (events[i].kind == HeapEvent::ENTRY && events[i].entry > 0) read = events[i].entry;
        if (events[i].placed > 0) placed = events[i].placed;
      }
      m.reading = read < (long)entries.size();
      m.entry = (m.reading ? read : placed) + 1;
      if (m.entry > (long)entries.size()) m.entry = (long)entries.size();  // after the last one
    }
    out.push_back(m);
  }
  return out;
}

}  // namespace sim
