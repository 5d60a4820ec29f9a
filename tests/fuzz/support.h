// What every fuzz target shares: the reading of a fuzz input, the check that
// ends the run with a finding, and the clean-up after each input (the core
// never frees what it allocates, and an option error can leave a text file
// open). Core code that may end the program runs under sim::run.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

// A finding: the condition that must always hold did not.
#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) fuzz::fail(__FILE__, __LINE__, #condition);              \
  } while (0)

namespace fuzz {

[[noreturn]] void fail(const char* file, int line, const char* what);

// Takes bytes from the front of the input; past the end it gives zeros.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t word() {
    uint16_t low = byte();
    return (uint16_t)(low | byte() << 8);
  }
  uint32_t dword() {
    uint32_t low = word();
    return low | (uint32_t)word() << 16;
  }
  std::string bytes(size_t n) {
    size_t k = n < size_ - at_ ? n : size_ - at_;
    std::string out((const char*)data_ + at_, k);
    at_ += k;
    return out;
  }
  std::string rest() { return bytes(size_ - at_); }
  bool empty() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// After each input: runs and drops the exit handlers left registered, frees
// every block the core allocated, closes every text file left open.
void clean_up();

// Blocks the core holds now (allocated through platform_alloc or
// platform_alloc_lasting, not freed).
size_t live_blocks();

// The sim's standard error with every version line of -V taken out (the
// letter writes it whatever else happens).
std::string stderr_without_versions();

// A message as the core writes it to a stream: cut to its buffer (still
// ending its line when it did), then every "\n" as "\r\n".
std::string as_written(const std::string& message);

// The reverse of the stream's "\r\n" for "\n".
std::string as_formatted(const std::string& stream_bytes);

// True when the bytes hold no control byte and no half of a double-byte
// character: what a cut title or template may hold.
bool clean_text(const char* text);

}  // namespace fuzz
