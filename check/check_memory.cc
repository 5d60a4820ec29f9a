// What the heaps of the DOS builds make of a run the check traced: every
// block the core asked for and gave back, each known for what it holds (an
// entry of the menu, a page, a word list, a text) and for whether it
// lasts, replayed through each build's heap (check/dos_heap.h).
#include "check/check_memory.h"

#include <string.h>

#include <map>
#include <set>

#include "base/limits.h"

namespace sim {

std::vector<BuildMemory> dos_memory(const CoreTrace& trace, const std::vector<MenuEntry*>& entries,
                                    const char* environment_value, const std::string& batch_name) {
  // The entry each block of the menu belongs to: a record (its title lies
  // in it) to its entry, a string of the layout to the first entry that
  // uses it (entries in its place on later pages share it), a page's label
  // to the page's first entry.
  std::map<const void*, long> owner;
  std::set<const void*> laid_out;  // the layout's blocks
  std::map<const void*, HeapEvent::Kind> records;
  for (size_t i = 0; i < entries.size(); ++i) {
    owner[entries[i]] = (long)i + 1;
    records[entries[i]] = HeapEvent::ENTRY;
  }
  long first = 1;
  for (MenuPage* p : ring_pages()) {
    records[p] = HeapEvent::PAGE;
    if (p->label != nullptr) {
      owner.emplace(p->label, first);
      laid_out.insert(p->label);
    }
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next, ++first) {
      for (const char* text : {e->cursor_address, e->cursor_mark, e->plain_mark}) {
        if (text == nullptr) continue;
        owner.emplace(text, first);
        laid_out.insert(text);
      }
    }
  }
  for (MenuEntry* e = name_list.next; e != nullptr; e = e->next) records[e] = HeapEvent::ENTRY;
  // pick copies the batch file's name as the interpreter holds it: on DOS
  // that is the file's own name, not the host's path to it.
  size_t base = batch_name.find_last_of("/\\");
  uint16_t dos_name_bytes =
      (uint16_t)(batch_name.size() - (base == std::string::npos ? 0 : base + 1) + 1);
  const std::vector<BlockRecord>& traced = trace.blocks;

  // The blocks alive at the end, by their host address.
  std::map<const void*, size_t> live;
  for (size_t i = 0; i < traced.size(); ++i) {
    if (traced[i].released) {
      live.erase(traced[i].block);
    } else {
      live[traced[i].block] = i;
    }
  }
  std::map<size_t, const void*> live_at;
  for (auto& l : live) live_at[l.second] = l.first;

  std::vector<HeapEvent> events;
  std::vector<long> owners;         // by event: the entry it belongs to, or 0
  std::vector<bool> layout_events;  // by event: a block of the layout
  auto push = [&](const HeapEvent& e, long entry, bool layout) {
    events.push_back(e);
    owners.push_back(entry);
    layout_events.push_back(layout);
  };
  // The simulated environment lookup hands out the host's value; DOS's
  // keeps a lasting copy.
  if (environment_value != nullptr)
    push({HeapEvent::TEXT, false, (size_t)-1, (uint16_t)(strlen(environment_value) + 1), true}, 0,
         false);
  std::map<const void*, size_t> open;  // host address -> block number
  for (size_t i = 0; i < traced.size(); ++i) {
    const BlockRecord& t = traced[i];
    if (t.released) {
      auto it = open.find(t.block);
      if (it == open.end()) continue;
      push({HeapEvent::TEXT, true, it->second, 0, false}, 0, false);
      open.erase(it);
      continue;
    }
    open[t.block] = i;
    HeapEvent e = {HeapEvent::TEXT, false, i, t.size, t.lasting};
    long entry = 0;
    bool layout = false;
    auto l = live_at.find(i);
    if (l != live_at.end()) {
      const void* p = l->second;
      auto r = records.find(p);
      if (r != records.end()) e.kind = r->second;
      // An entry's title lies in its record's block.
      if (e.kind == HeapEvent::ENTRY) e.bytes = (uint16_t)(t.size - sizeof(MenuEntry));
      auto o = owner.find(p);
      if (o != owner.end()) entry = o->second;
      layout = laid_out.count(p) != 0;
      if (!t.lasting && t.size == batch_name.size() + 1 &&
          memcmp(p, batch_name.c_str(), t.size) == 0)
        e.bytes = dos_name_bytes;
    } else if (t.size == sizeof(MenuPage)) {
      e.kind = HeapEvent::PAGE;  // a page dropped at the end
    } else if (t.size == WORD_SLOTS * sizeof(char*)) {
      e.kind = HeapEvent::WORDS;
    }
    push(e, entry, layout);
  }

  std::vector<BuildMemory> out;
  for (size_t b = 0; b < DOS_BUILD_COUNT; ++b) {
    BuildMemory m;
    m.build = &DOS_BUILDS[b];
    m.outcome = replay_heap(DOS_BUILDS[b], events);
    if (!m.outcome.fits) {
      // The block that did not fit tells the entry, or the last block
      // before it that belongs to one: the entry after that one was next.
      size_t failed = m.outcome.failed_event;
      m.reading = !layout_events[failed];
      m.entry = owners[failed];
      if (m.entry == 0) {
        for (size_t i = 0; i < failed; ++i)
          if (owners[i] > 0) m.entry = owners[i];
        m.entry += 1;
      }
      if (m.entry > (long)entries.size()) m.entry = (long)entries.size();  // after the last one
    }
    out.push_back(m);
  }
  return out;
}

}  // namespace sim
