// The menu in a real terminal: when pick-sim runs without a key script and
// a terminal is at hand, that terminal is the console. It is put in raw
// mode, on its alternate screen unless inline, the moment pick first writes
// to the console or asks for a key, and it is given back as it was at
// every way out: the end of the run, a fatal error, the signals that end a
// process. pick-sim attaches it to the simulated machine as its host, which
// also gives pick's standard streams in UTF-8 when asked.
#pragma once

#include "platform/sim/sim.h"

namespace sim {

struct TerminalChoices {
  bool live;           // no key script: the terminal may be the console
  bool inline_screen;  // --inline: no alternate screen
  bool utf8_streams;   // --utf8: standard output and error as UTF-8, "\n" line ends
};

// The one host of the run, made with these choices on the first call.
// Whether the terminal is the console is decided when pick first needs it:
// it is standard input's terminal when that is one, or /dev/tty once
// standard input has been reopened on the console after redirected names.
Host* terminal_host(const TerminalChoices& choices);

// True when the menu ran in the terminal.
bool ran_live();

}  // namespace sim
