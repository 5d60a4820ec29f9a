// The simulated DOS machine behind pick-sim and the tests: a 1 MiB memory
// image laid out like the interpreter's, scripted keys and interrupt answers,
// and records of what the program did (console bytes, streams, interrupt
// calls). This is host C++; only platform/sim and the tests include it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

namespace sim {

enum class Fault { none, no_interpreter, no_signature, no_batch, foreign_owner, z_block };

// Everything one simulated run starts from.
struct Machine {
  std::string program = "C:\\PICK.EXE";  // argument 0
  std::string tail;                      // raw command tail; cut to 127 bytes
  int dos_version = 5;                   // major version DOS reports
  bool dos330_block = false;             // DOS 3: the batch block of 3.30 and later
  std::string batch_name;                // name in the batch block; opened as a host path
  uint32_t batch_position = 0;           // value in the batch block before the run
  Fault fault = Fault::none;
  long long heap_limit = -1;             // most bytes platform_alloc hands out; -1 no limit
  uint8_t break_state = 1;               // Ctrl-Break check before the run

  // Standard input: the process's own fd 0 (pick-sim), or the bytes below.
  bool stdin_from_process = false;
  bool stdin_device = true;  // when not from the process: a device (console) or redirected
  std::string stdin_bytes;   // when not a device: the redirected input
  bool console_reopen_fails = false;
  bool tell_fails = false;   // tell_text_file answers -1 (the run-time's ftell error)
  // Read faults, as a failing disk gives them: the reads of every file pick
  // opens, or of redirected standard input, fail once reads_before_failure
  // reads of that stream have succeeded.
  bool file_reads_fail = false;
  bool stdin_reads_fail = false;
  long reads_before_failure = 0;

  // Standard output and error: the process's own fds (pick-sim) or captured.
  bool capture_streams = true;

  // Environment: the process's own (getenv), or only the variables below.
  bool environment_from_process = true;
  std::map<std::string, std::string> environment;

  // Console keys in order; each is a byte 0..255.
  std::vector<uint8_t> keys;
  // pick-sim without a key script: the console and its keys are the
  // process's terminal when there is one (standard input, or /dev/tty after
  // redirected names), shown on its alternate screen unless inline_screen.
  bool live_terminal = false;
  bool inline_screen = false;
  // Standard output and error as UTF-8 with "\n" line ends (not captured).
  bool utf8_streams = false;
  // Software interrupts that exist, each with its DX answers in turn; once
  // used up an interrupt answers 0xFFFF. Other numbers leave DX unchanged.
  std::map<uint8_t, std::vector<uint16_t>> interrupts;
};

struct InterruptCall {
  uint8_t number;
  uint16_t ax, bx, cx, dx;
};

// One poke_dword of the program, in order.
struct MemoryWrite {
  uint16_t segment, offset;
  uint32_t value;
};

// One write of the Ctrl-Break check state, with how many console bytes had
// been written by then (so the order of the exit handlers shows).
struct BreakWrite {
  uint8_t state;
  size_t console_length;
};

// Builds the memory image and resets every record for a new run.
void boot(const Machine& machine);

// The records of the run so far.
const std::string& console_bytes();
const std::string& stdout_bytes();  // when captured
const std::string& stderr_bytes();  // when captured
const std::vector<InterruptCall>& interrupt_calls();
uint32_t batch_position();          // the four bytes in the batch block now
uint8_t break_state();              // the Ctrl-Break check state now
std::vector<uint8_t>& memory();     // the whole 1 MiB image
uint32_t batch_block_address();     // linear address of the batch block
const std::vector<MemoryWrite>& memory_writes();
const std::vector<BreakWrite>& break_writes();
bool interrupt_signal_ignored();    // ignore_interrupt_signal was called
long file_reads();                  // host read calls made for text streams

// Called by platform_exit with the exit code before the process ends (or
// instead of ending it, when the hook does not return: a test may longjmp).
// pick-sim uses it to write its report.
extern void (*exit_hook)(uint8_t code);

// True when the menu ran live in the terminal.
bool ran_live();

// Status 125 with "pick-sim: keys ran out" (through exit_hook's path) when the
// program waits for a key that no script will deliver any more.
constexpr uint8_t KEYS_RAN_OUT = 125;
// Calls in a row of an interrupt whose answers are used up (or that has no
// handler), with no key delivered meanwhile and no live terminal polled,
// after which the program is taken to wait for ever.
constexpr long USED_UP_CALL_LIMIT = 100000;

}  // namespace sim
