// The simulated process: argument 0, the command tail from the PSP image,
// the environment, the heap with its limit, the standard streams as DOS
// text streams, standard input as a device or redirected, and the exit
// (the way back from it is program_end.cc's).
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "platform/sim/state.h"

using sim::detail::state;

namespace {

// Writes to the process's standard output or error, through the host when
// there is one.
void write_process_stream(int fd, const std::string& bytes) {
  sim::detail::State& s = state();
  if (s.host != nullptr) {
    s.host->write_stream(fd, bytes);
  } else if (!bytes.empty()) {
    sim::write_all(fd, bytes.data(), bytes.size());
  }
}

}  // namespace

namespace sim {

void attach_host(Host* host) { state().host = host; }

bool stdin_reopened() { return state().stdin_reopened; }

void write_all(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, bytes, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return;  // a closed pipe loses the rest, as a DOS stream would
    }
    bytes += done;
    n -= (size_t)done;
  }
}

}  // namespace sim

const char* program_path() { return state().machine.program.c_str(); }

uint16_t read_command_tail(char tail[128]) {
  uint16_t psp = state().own_psp;
  uint16_t n = peek_byte(psp, 0x80);
  if (n > 127) n = 127;
  for (uint16_t i = 0; i < n; ++i) tail[i] = (char)peek_byte(psp, (uint16_t)(0x81 + i));
  tail[n] = '\0';
  return n;
}

// DOS keeps the whole environment in one block of at most 32 KiB, so no
// value there is longer. A longer host value is cut to that: the core
// measures its texts in 16 bits and would never find the end of one past
// 64 KiB.
const char* find_environment(const char* name) {
  enum : size_t { VALUE_LIMIT = 32767 };
  const sim::Machine& m = state().machine;
  const char* value;
  if (m.environment_from_process) {
    value = getenv(name);
  } else {
    auto it = m.environment.find(name);
    value = it == m.environment.end() ? nullptr : it->second.c_str();
  }
  if (value == nullptr || strlen(value) <= VALUE_LIMIT) return value;
  static std::string cut;
  cut.assign(value, VALUE_LIMIT);
  return cut.c_str();
}

namespace {

void* allocate(uint16_t size, bool lasting) {
  sim::detail::State& s = state();
  if (s.machine.heap_limit >= 0 && s.heap_used + size > s.machine.heap_limit) return nullptr;
  s.heap_used += size;
  void* block = malloc(size == 0 ? 1 : size);
  s.blocks.push_back({block, size, lasting, false, 0});
  if (s.machine.keep_released_bytes) s.block_sizes[block] = size;
  return block;
}

}  // namespace

void* platform_alloc(uint16_t size) { return allocate(size, false); }

// The host keeps no books a lasting block could spare; the record tells the
// two kinds apart.
void* platform_alloc_lasting(uint16_t size) { return allocate(size, true); }

// Freed bytes are not given back to the limit: it bounds what was handed out.
// The record keeps what the block held.
void platform_free(void* block) {
  if (block != nullptr) {
    sim::detail::State& s = state();
    uint16_t size = 0;
    auto known = s.machine.keep_released_bytes ? s.block_sizes.find(block) : s.block_sizes.end();
    if (known != s.block_sizes.end()) {
      size = known->second;
      s.block_sizes.erase(known);
    }
    s.blocks.push_back({block, size, false, true, s.released_bytes.size()});
    s.released_bytes.append((const char*)block, size);
  }
  free(block);
}

uint16_t span_before(const char* bytes, uint16_t count, uint8_t value) {
  const void* found = memchr(bytes, value, count);
  return found == nullptr ? count : (uint16_t)((const char*)found - bytes);
}

void copy_memory(char* destination, const char* source, uint16_t count) {
  memcpy(destination, source, count);
}

void ignore_interrupt_signal() {
  signal(SIGINT, SIG_IGN);
  state().signal_ignored = true;
}

void platform_exit(uint8_t code) { sim::end_process(code); }

void write_stream(uint8_t handle, const char* bytes, uint16_t length) {
  std::string text;
  text.reserve(length + length / 8);
  for (uint16_t i = 0; i < length; ++i) {
    if (bytes[i] == '\n') text += '\r';
    text += bytes[i];
  }
  sim::detail::State& s = state();
  bool to_err = handle == STDERR_HANDLE;
  if (s.machine.capture_streams) {
    (to_err ? s.err : s.out) += text;
  } else {
    write_process_stream(to_err ? 2 : 1, text);
  }
}

bool stdin_is_device() {
  const sim::detail::State& s = state();
  if (s.stdin_reopened) return true;
  // DOS answers "device" for every character device (< NUL too), so the
  // host's character devices (a terminal, /dev/null) are devices here.
  struct stat st;
  if (s.machine.stdin_from_process) return fstat(0, &st) == 0 && S_ISCHR(st.st_mode);
  return s.machine.stdin_device;
}

// The keys come from the script, or from the live terminal (/dev/tty) when
// there is no script; reopening only changes what standard input is taken
// to be, and the terminal is opened when the menu first needs it.
bool reopen_stdin_on_console() {
  sim::detail::State& s = state();
  if (s.machine.console_reopen_fails) return false;
  s.stdin_reopened = true;
  return true;
}
