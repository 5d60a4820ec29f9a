// Turns the bytes a Linux terminal sends for its keys into the key codes a
// PC/AT console gives pick: the arrows, Page Up and Down, Home, End, Insert,
// Delete, the function keys and their Ctrl and Alt forms become 0 and then
// the key's scan code; every other key is its own byte. An Escape byte is
// either the Escape key or the start of a sequence; only time tells, so the
// caller reports a pause with time_out().
#pragma once

#include <stdint.h>

#include <deque>
#include <string>

namespace sim {

// How long to wait after an Escape byte (or the start of a sequence) for
// the rest before taking it as the Escape key.
constexpr int ESCAPE_WAIT_MS = 50;

class KeyDecoder {
 public:
  // Takes the next byte the terminal sent.
  void feed(uint8_t byte);

  // No byte came for ESCAPE_WAIT_MS: a lone Escape is the Escape key, "\e["
  // and "\eO" are Escape and that letter, a longer unfinished sequence is
  // dropped.
  void time_out();

  // True while the bytes fed so far may be the start of a sequence.
  bool pending() const { return !sequence_.empty(); }

  // The next key code for pick, if there is one; removes it.
  bool next(uint8_t* code);

 private:
  void finish_sequence(uint8_t final_byte);
  void clear_sequence() {
    sequence_.clear();
    overlong_ = false;
  }
  void emit(uint8_t code) { codes_.push_back(code); }
  void emit_extended(uint8_t scan) {
    emit(0);
    emit(scan);
  }

  std::string sequence_;  // "\e", "\e[", "\eO" and what followed, until complete
  bool overlong_ = false;  // the sequence ran past the longest we keep
  std::deque<uint8_t> codes_;
};

}  // namespace sim
