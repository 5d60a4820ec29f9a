// The terminal's key sequences as PC/AT key codes. Both spellings of the
// cursor keys are understood ("\e[A" and, in application mode, "\eOA"), the
// VT220 "\e[n~" keys, xterm's modifier parameter ("\e[1;5D" is Ctrl+Left)
// and rxvt's Ctrl+arrows ("\eOd"). A complete sequence that names no key
// here is dropped whole, so that an unknown key never reaches pick as an
// Escape followed by letters.
#include "pick-sim/key_decoder.h"

#include <stddef.h>

#include <vector>

namespace sim {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr size_t LONGEST_SEQUENCE = 16;  // longer ones are no key of ours

// A key's PC/AT scan codes: alone (or with Shift), with Shift where that
// differs, with Ctrl, with Alt.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

enum Key {
  NONE, UP, DOWN, RIGHT, LEFT, HOME, END, PAGE_UP, PAGE_DOWN, INSERT, DELETE_KEY,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, BACK_TAB,
};

const ScanCodes SCAN_CODES[] = {
    {0, 0, 0, 0},              // NONE
    {0x48, 0x48, 0x8D, 0x98},  // UP
    {0x50, 0x50, 0x91, 0xA0},  // DOWN
    {0x4D, 0x4D, 0x74, 0x9D},  // RIGHT
    {0x4B, 0x4B, 0x73, 0x9B},  // LEFT
    {0x47, 0x47, 0x77, 0x97},  // HOME
    {0x4F, 0x4F, 0x75, 0x9F},  // END
    {0x49, 0x49, 0x84, 0x99},  // PAGE_UP
    {0x51, 0x51, 0x76, 0xA1},  // PAGE_DOWN
    {0x52, 0x52, 0x92, 0xA2},  // INSERT
    {0x53, 0x53, 0x93, 0xA3},  // DELETE_KEY
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x0F, 0x0F, 0x0F, 0x0F},  // BACK_TAB (Shift+Tab)
};

// The letter that ends "\e[" or "\eO" sequences of the cursor keys.
Key key_of_letter(uint8_t letter) {
  switch (letter) {
    case 'A': return UP;
    case 'B': return DOWN;
    case 'C': return RIGHT;
    case 'D': return LEFT;
    case 'H': return HOME;
    case 'F': return END;
    case 'Z': return BACK_TAB;
    default: return NONE;
  }
}

// The number of a VT220 "\e[n~" key.
Key key_of_number(int n) {
  switch (n) {
    case 1: case 7: return HOME;
    case 4: case 8: return END;
    case 2: return INSERT;
    case 3: return DELETE_KEY;
    case 5: return PAGE_UP;
    case 6: return PAGE_DOWN;
    case 11: return F1;
    case 12: return F2;
    case 13: return F3;
    case 14: return F4;
    case 15: return F5;
    case 17: return F6;
    case 18: return F7;
    case 19: return F8;
    case 20: return F9;
    case 21: return F10;
    case 23: return F11;
    case 24: return F12;
    default: return NONE;
  }
}

// xterm's modifier parameter is 1 + the sum of Shift 1, Alt 2, Ctrl 4.
uint8_t scan_code(Key key, int modifier) {
  const ScanCodes& s = SCAN_CODES[key];
  int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 4) return s.ctrl;
  if (bits & 2) return s.alt;
  if (bits & 1) return s.shift;
  return s.plain;
}

bool is_parameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

void KeyDecoder::feed(uint8_t byte) {
  if (sequence_.empty()) {
    if (byte == ESC)
      sequence_.assign(1, (char)ESC);
    else
      emit(byte);
    return;
  }
  if (sequence_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      sequence_ += (char)byte;
      return;
    }
    // Escape, then a key of its own (Alt+key on many terminals).
    clear_sequence();
    emit(ESC);
    feed(byte);
    return;
  }
  // The Linux console's F1 to F5 are "\e[[A" to "\e[[E".
  if (sequence_ == "\x1b[" && byte == '[') {
    sequence_ += (char)byte;
    return;
  }
  if (sequence_ == "\x1b[[") {
    clear_sequence();
    if (byte >= 'A' && byte <= 'E') emit_extended(SCAN_CODES[F1 + (byte - 'A')].plain);
    return;
  }
  if (is_final(byte)) {
    finish_sequence(byte);
    return;
  }
  if (is_parameter(byte) || is_intermediate(byte)) {
    if (sequence_.size() < LONGEST_SEQUENCE)
      sequence_ += (char)byte;
    else
      overlong_ = true;  // swallowed up to its final byte, then dropped
    return;
  }
  // A control byte breaks the sequence off; it counts on its own.
  clear_sequence();
  feed(byte);
}

void KeyDecoder::finish_sequence(uint8_t final_byte) {
  bool ss3 = sequence_[1] == 'O';
  std::vector<int> params;
  int current = -1;
  bool plain_numbers = true;  // only digits and ';'
  for (size_t i = 2; i < sequence_.size(); ++i) {
    char c = sequence_[i];
    if (c >= '0' && c <= '9') {
      current = (current < 0 ? 0 : current) * 10 + (c - '0');
      if (current > 999) current = 999;
    } else if (c == ';') {
      params.push_back(current);
      current = -1;
    } else {
      plain_numbers = false;
    }
  }
  if (sequence_.size() > 2) params.push_back(current);
  bool overlong = overlong_;
  clear_sequence();
  if (!plain_numbers || overlong) return;

  auto param = [&](size_t i, int fallback) {
    return i < params.size() && params[i] >= 0 ? params[i] : fallback;
  };
  Key key = NONE;
  int modifier = param(1, 1);
  if (final_byte == '~' && !ss3) {
    key = key_of_number(param(0, 0));
  } else if (final_byte >= 'P' && final_byte <= 'S') {  // "\eOP", xterm's "\e[1;5P"
    key = (Key)(F1 + (final_byte - 'P'));
  } else if (ss3 && final_byte >= 'a' && final_byte <= 'd') {
    key = key_of_letter((uint8_t)(final_byte - 'a' + 'A'));  // rxvt: Ctrl+arrow
    modifier = 5;
  } else {
    key = key_of_letter(final_byte);
  }
  if (ss3 && params.size() == 1) modifier = param(0, 1);  // "\eO5D"
  if (key == NONE) return;
  emit_extended(scan_code(key, modifier));
}

void KeyDecoder::time_out() {
  if (sequence_.empty()) return;
  if (sequence_.size() <= 2) {
    for (char c : sequence_) emit((uint8_t)c);
  }
  clear_sequence();
}

bool KeyDecoder::next(uint8_t* code) {
  if (codes_.empty()) return false;
  *code = codes_.front();
  codes_.pop_front();
  return true;
}

}  // namespace sim
