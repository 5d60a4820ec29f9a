// The simulated console and key sources: console bytes are recorded (and
// shown in the host's live terminal, when there is one), keys come from the
// machine's script or that terminal, software interrupts answer from
// their lists, and a program that waits for a key no script will deliver is
// stopped rather than left to spin.
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "platform/sim/state.h"

using sim::detail::state;

namespace sim {
namespace detail {

void keys_ran_out() {
  // The message must not land on the menu's screen.
  if (state().host != nullptr) state().host->give_back();
  static const char message[] = "pick-sim: keys ran out\n";
  if (state().machine.own_words) write_all(2, message, sizeof message - 1);
  end_process(KEYS_RAN_OUT);
}

}  // namespace detail
}  // namespace sim

void console_put(uint8_t byte) {
  sim::detail::State& s = state();
  s.console += (char)byte;
  if (s.host != nullptr && s.host->live_console()) s.host->put(byte);
}

// A scripted key is always waiting; the poll after the last one ends the run.
int16_t console_poll() {
  sim::detail::State& s = state();
  if (s.host != nullptr && s.host->live_console()) {
    s.used_up_calls = 0;  // a person at the keyboard: the interrupt is only a hook
    return s.host->poll();
  }
  if (s.next_key >= s.machine.keys.size()) sim::detail::keys_ran_out();
  s.used_up_calls = 0;
  return s.machine.keys[s.next_key++];
}

// Only a byte that came with the one before: a key typed after it is not
// there yet this soon.
int16_t console_poll_rest() {
  sim::detail::State& s = state();
  if (s.host != nullptr && s.host->live_console()) return s.host->poll();
  size_t next = s.next_key;
  const std::vector<bool>& together = s.machine.keys_together;
  if (next >= s.machine.keys.size() || next >= together.size() || !together[next]) return -1;
  ++s.next_key;
  s.used_up_calls = 0;
  return s.machine.keys[next];
}

// The ROLL UP and ROLL DOWN entries of NEC's table; other keys read as
// nothing and keep nothing. A machine without INT DCh only records the call.
void key_table_entry(uint8_t function, uint8_t key, uint8_t entry[6]) {
  sim::detail::State& s = state();
  bool roll = s.machine.pc98 && (key == 0x15 || key == 0x16);
  uint8_t* kept = roll ? s.roll_keys[key - 0x15] : nullptr;
  if (s.machine.pc98 && function == 0x0C) {
    for (int i = 0; i < 6; ++i) entry[i] = kept ? kept[i] : 0;
  } else if (kept && function == 0x0D) {
    for (int i = 0; i < 6; ++i) kept[i] = entry[i];
  }
  s.key_table_calls.push_back({function, key, std::string((const char*)entry, 6)});
}

uint8_t read_break_check() { return state().break_state; }

void write_break_check(uint8_t state_now) {
  sim::detail::State& s = state();
  s.break_state = state_now;
  s.break_writes.push_back({state_now, s.console.size()});
}

uint16_t call_interrupt(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  sim::detail::State& s = state();
  s.calls.push_back({number, ax, bx, cx, dx});
  auto it = s.machine.interrupts.find(number);
  if (it == s.machine.interrupts.end()) {
    // No handler: DX as it was. With -I nothing else gives keys, and the
    // menu would act on its own page number for ever.
    if (++s.used_up_calls >= sim::USED_UP_CALL_LIMIT) sim::detail::keys_ran_out();
    return dx;
  }
  size_t& next = s.next_answer[number];
  if (next < it->second.size()) {
    s.used_up_calls = 0;
    return it->second[next++];
  }
  if (++s.used_up_calls >= sim::USED_UP_CALL_LIMIT) sim::detail::keys_ran_out();
  return 0xFFFF;
}
