// The menu in a real terminal: when pick-sim runs without a key script and
// a terminal is at hand, that terminal is the console. It is put in raw
// mode, on its alternate screen unless inline, the moment pick first writes
// to the console or asks for a key, and it is given back as it was at
// every way out: the end of the run, a fatal error, the signals that end a
// process. Only platform/sim uses this.
#pragma once

#include <stdint.h>

#include <string>

namespace sim {
namespace detail {

// True when the console is the live terminal. The first call decides: the
// machine must allow it, and the terminal is standard input's when that is
// a terminal, or /dev/tty once standard input has been reopened on the
// console after redirected names.
bool live_console();

// One console byte to the terminal, translated.
void live_put(uint8_t byte);

// The next key code from the terminal, or -1 when none came within a few
// milliseconds.
int16_t live_poll();

// While the menu's screen is up, stream output waits for the end (on the
// alternate screen it would vanish). True when it took the bytes for fd.
bool live_hold(int fd, const std::string& bytes);

// Gives the terminal back: the menu's screen ends, the terminal's mode is
// restored, held stream output is written. Nothing when not live.
void live_end();

// True when the menu ran in the terminal.
bool went_live();

}  // namespace detail
}  // namespace sim
