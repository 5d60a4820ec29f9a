// The simulated DOS machine behind pick-sim and the tests: a 1 MiB memory
// image laid out like the interpreter's, scripted keys and interrupt answers,
// and records of what the program did (console bytes, streams, interrupt
// calls, the lines read, the blocks handed out, the exit). This is host
// C++; only platform/sim, the programs over it (check, pick-sim) and the
// tests include it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sim {

enum class Fault { none, no_interpreter, no_signature, no_batch, foreign_owner, z_block };

// Everything one simulated run starts from.
struct Machine {
  std::string program = "C:\\PICK.EXE";  // argument 0
  std::string tail;                      // raw command tail; cut to 127 bytes
  int dos_version = 5;                   // major version DOS reports
  bool dos330_block = false;             // DOS 3: the batch block of 3.30 and later
  std::vector<std::string> batch_arguments;  // %1 and on, kept after the 3.30 block's name
  std::string batch_name;                // name in the batch block; opened as pick opens any file
  uint32_t batch_position = 0;           // value in the batch block before the run
  Fault fault = Fault::none;
  long long heap_limit = -1;             // most bytes platform_alloc hands out; -1 no limit
  uint8_t break_state = 1;               // Ctrl-Break check before the run

  // Files of the machine's own, by the name pick opens them with: looked up
  // before the host's files, so a test or a fuzz target needs no disk.
  std::map<std::string, std::string> files;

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
  // The record of a block given back keeps what it held (false: only that
  // it was given back, which the benchmarks take, since keeping the bytes
  // costs every allocation a lookup).
  bool keep_released_bytes = true;
  // pick-sim's own words when it stops a run ("pick-sim: keys ran out") go
  // to the process's standard error; false keeps them off it (the check,
  // whose report is all it writes).
  bool own_words = true;

  // Environment: the process's own (getenv), or only the variables below.
  bool environment_from_process = true;
  std::map<std::string, std::string> environment;

  // Console keys in order; each is a byte 0..255. keys_together[i] says
  // that keys[i] arrives with keys[i - 1], as the bytes of one key do (the
  // PC-9800's f1 sends ESC and S at once); a byte without it was typed after
  // the one before (a missing flag is false). Every key of the script is
  // waiting when pick polls for one; console_poll_rest finds only the rest
  // of the key just read.
  std::vector<uint8_t> keys;
  std::vector<bool> keys_together;
  // The PC-9800 (NEC's MS-DOS): INT DCh's vector is set and the BIOS bears
  // no PC/AT date; its key table gives ROLL UP and ROLL DOWN these bytes
  // (NUL-terminated; nothing by default). false: a PC/AT, INT DCh's vector
  // 0 and the BIOS date at F000:FFF5.
  bool pc98 = true;
  uint8_t roll_keys[2][6] = {};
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

// One call of the PC-9800's key table (INT DCh): the function (0Ch read,
// 0Dh write), the key, and the six bytes read or written.
struct KeyTableCall {
  uint8_t function, key;
  std::string entry;
};

// One write of the Ctrl-Break check state, with how many console bytes had
// been written by then (so the order of the exit handlers shows).
struct BreakWrite {
  uint8_t state;
  size_t console_length;
};

// One line the program began to read from a file it opened (not standard
// input): every line, the skipped ones too, and the rest of a line longer
// than a reading keeps, where that rest starts. With how many block records
// came before it, so that the two records interleave.
struct LineRead {
  int32_t offset;  // where it starts in the file as stored
  size_t blocks_before;
};

// One block handed out or given back, in order. The address names the
// block among those alive; a given back one's bytes, as it held them then,
// lie at held in released_bytes() (with keep_released_bytes).
struct BlockRecord {
  const void* block;
  uint16_t size;  // given back: its size when handed out, kept (0 for one handed out before the boot)
  bool lasting;   // handed out as a block that is never given back
  bool released;
  size_t held;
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
const std::vector<LineRead>& lines_read();
const std::vector<BlockRecord>& block_records();
const std::string& released_bytes();
int16_t exit_code();                // the code the program ended with, -1 while it has not
std::vector<uint8_t>& memory();     // the whole 1 MiB image, to look at or change
uint32_t batch_block_address();     // linear address of the batch block

// Where a boot laid out what pick looks for: the memory the DOS builds are
// run on in the emulator is this image, so its map is written down once.
struct MemoryMap {
  uint16_t first_block;      // segment of the first memory control block
  uint16_t program_psp;      // pick's own PSP; its load image follows it
  uint16_t batch_block;      // the batch block's segment, whatever the fault
  uint16_t position_offset;  // of the batch position in it
};
MemoryMap memory_map();
// The parts of the image a boot laid out or a run wrote since, as runs of
// whole 256-byte pages in rising order (linear address, bytes): the image is
// zero outside them. After memory() the whole image is one run.
std::vector<std::pair<uint32_t, std::string>> memory_regions();
const std::vector<MemoryWrite>& memory_writes();
const std::vector<BreakWrite>& break_writes();
bool interrupt_signal_ignored();    // ignore_interrupt_signal was called
// Every call of the key table, also those on a machine without it (which
// would crash a real one); the ROLL UP and ROLL DOWN entries now.
const std::vector<KeyTableCall>& key_table_calls();
std::string roll_key(int which);    // 0 ROLL UP, 1 ROLL DOWN: up to the NUL
long file_reads();                  // block reads of the files pick opened

// The records of the run so far (and how far it got through the keys and
// the interrupt answers) as bytes, and back over a machine booted the same
// way: a test that runs the program in a child process brings its run home
// (tests/exit_trap.h).
std::string save_run();
void restore_run(const std::string& saved);

bool stdin_reopened();              // reopen_stdin_on_console was called

// What may stand behind the console and the process's own streams besides
// the records: pick-sim's live terminal and its UTF-8 streams. With none
// (the tests), console bytes are only recorded, keys come from the script
// and streams that are not captured are written as they are.
class Host {
 public:
  // True when the console is a terminal, for its bytes and its keys; the
  // first call may decide.
  virtual bool live_console() = 0;
  virtual void put(uint8_t byte) = 0;
  // The next key code, or -1 when none came.
  virtual int16_t poll() = 0;
  // Bytes for standard output (fd 1) or error (fd 2), as the DOS stream
  // holds them, when the streams are not captured.
  virtual void write_stream(int fd, const std::string& bytes) = 0;
  // Gives the terminal back, before a last message of the simulator's own.
  virtual void give_back() = 0;
  // The process ends: the terminal given back, what the streams still hold
  // written.
  virtual void finish() = 0;

 protected:
  ~Host() {}
};

// Null for none; stays over boot.
void attach_host(Host* host);

// Runs body, the program or a part of it, on the machine booted last, as an
// emulator runs a program: until body returns, or until the program ends,
// which then comes back here. Returns the exit code, or -1 when body
// returned. The end jumps over every frame between, so none of them may
// hold an object with a destructor: the core holds none; a caller's body is
// a plain call of the core. Runs nest. Without one the program's end ends
// the process.
int16_t run(const std::function<void()>& body);

// Writes all n bytes to fd, going on after interrupted writes; a closed
// pipe or terminal loses the rest. Async-signal-safe.
void write_all(int fd, const char* bytes, size_t n);

// Ends the run with code, recorded as its exit code: the host finishes; then
// the innermost run() comes back with code, or without one the process's
// streams are flushed and the process ends with code.
[[noreturn]] void end_process(uint8_t code);

// Status 125 with "pick-sim: keys ran out" (through end_process) when the
// program waits for a key that no script will deliver any more.
constexpr uint8_t KEYS_RAN_OUT = 125;
// Calls in a row of an interrupt whose answers are used up (or that has no
// handler), with no key delivered meanwhile and no live terminal polled,
// after which the program is taken to wait for ever.
constexpr long USED_UP_CALL_LIMIT = 100000;

}  // namespace sim
