// pick-sim's command line: the simulator options before BATCHFILE, the
// words after it, and the little languages of --keys and --interrupt. Kept
// apart from main so that the tests can take it apart.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/sim/sim.h"

namespace sim {

struct Invocation {
  Machine machine;          // tail, program, version, faults, heap, keys, interrupts
  std::string batch_file;   // BATCHFILE as given: the host path and the name in the block
  long at_line = -1;        // --at; -1 finds the line that runs the program
  std::string report_file;  // --report, empty for none
  std::string console_file;
  std::string screen_file;
  bool help = false;
  bool keys_given = false;  // --keys: scripted, never the live terminal
  bool quiet = false;       // --quiet: no closing line after a live run
  bool inline_screen = false;  // --inline: a live menu without the alternate screen
  bool utf8_streams = false;   // --utf8: standard output and error as UTF-8
  // --key-codes: print these codes and end. The test runners of other
  // languages ask this rather than parse the key-script language again.
  bool print_key_codes = false;
  std::vector<uint8_t> key_codes;
  std::vector<bool> key_codes_together;
  // --memory-image: the machine's memory image written there instead of a
  // run; the emulator that runs the DOS builds loads it.
  std::string memory_image_file;
  bool check = false;        // --check: a report on BATCHFILE instead of a run
  std::string to_dos_file;   // --to-dos: BATCHFILE written as DOS text there
  bool japanese = false;     // --ja: the report in Japanese
};

// The --key-codes line: the codes as two hexadecimal digits each, '+'
// between the bytes of one key, a blank between keys, newline after
// ("00+50 0D\n").
std::string key_codes_line(const std::vector<uint8_t>& codes, const std::vector<bool>& together);

// Fills invocation from the arguments after argv[0]. On a bad argument
// returns false with error set to the message (without "pick-sim: ").
bool parse_invocation(const std::vector<std::string>& args, Invocation* invocation,
                      std::string* error);

// Appends the key codes of a --keys script to keys, and to together for
// each whether it arrives with the code before (the bytes of one key).
bool parse_key_script(const std::string& script, std::vector<uint8_t>* keys,
                      std::vector<bool>* together, std::string* error);

// Parses N=DX,DX,... of --interrupt.
bool parse_interrupt(const std::string& text, uint8_t* number, std::vector<uint16_t>* answers,
                     std::string* error);

// A decimal or 0x hexadecimal number within [low, high].
bool parse_number(const std::string& text, long long low, long long high, long long* value);

// What --help prints.
const char* usage_text();

}  // namespace sim
