// Fuzz target: the decoders of the option letters (attributes, markers,
// pairs, and the positive, unsigned and interrupt numbers, the one-letter
// arguments). Each is checked against its rules written out plainly here,
// including the choice for a decoded text of more than 255 bytes (cut
// there, never inside a double-byte character), and a refused argument
// must end the run through the option error with exit code 1.
//
// Input: one byte choosing the decoder, one or four bytes of its own, then
// the argument text.
#include <string.h>

#include <string>

#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"
#include "options/letter_table.h"
#include "options/letters.h"
#include "options/options.h"
#include "platform/sim/sim.h"
#include "tests/fuzz/support.h"

namespace {

uint8_t at(const std::string& s, size_t k) { return k < s.size() ? (uint8_t)s[k] : 0; }

bool sign_or_digit(uint8_t b) { return is_digit(b) || b == '+' || b == '-'; }

int digit_of(uint8_t b) {
  if (is_digit(b)) return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return 99;
}

// Digits of base from k; stops at the largest 32-bit value, leaving the
// digit that would pass it unread.
uint32_t model_digits(const std::string& s, size_t& k, int base) {
  uint64_t v = 0;
  for (int d; (d = digit_of(at(s, k))) < base; ++k) {
    if (v * base + d > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    v = v * base + d;
  }
  return (uint32_t)v;
}

uint32_t model_unsigned(const std::string& s, size_t& k) {
  while (is_blank(at(s, k))) ++k;
  bool negative = false;
  if (at(s, k) == '+') {
    ++k;
  } else if (at(s, k) == '-') {
    ++k;
    negative = true;
  }
  int base = 10;
  if (at(s, k) == '0' && (at(s, k + 1) == 'x' || at(s, k + 1) == 'X')) {
    base = 16;
    k += 2;
  } else if (at(s, k) == '0') {
    base = 8;
  }
  uint32_t v = model_digits(s, k, base);
  return negative ? 0 : v;
}

int16_t model_signed(const std::string& s, size_t& k) {
  while (is_blank(at(s, k))) ++k;
  bool negative = false;
  if (at(s, k) == '+' || at(s, k) == '-') negative = s[k++] == '-';
  uint32_t v = 0;
  for (; is_digit(at(s, k)); ++k) v = (v * 10 + (at(s, k) - '0')) & 0xFFFF;
  if (negative) v = (0x10000 - v) & 0xFFFF;
  return (int16_t)(uint16_t)v;
}

struct Decoded {
  bool refused;
  std::string text;
};

Decoded model_attribute(const std::string& a) {
  std::string out;
  size_t i = 0;
  while (at(a, i) != 0 && out.size() < 255) {
    uint8_t b = at(a, i);
    if (is_lead_byte(b)) {
      if (!is_second_byte(at(a, i + 1)) || out.size() + 2 > 255) break;
      out += a.substr(i, 2);
      i += 2;
      continue;
    }
    if (b != '\\') {
      out += (char)b;
      ++i;
      continue;
    }
    uint8_t next = at(a, i + 1);
    if (is_lead_byte(next)) {
      ++i;
    } else if (next == 0) {
      break;
    } else if (next == 'e' || next == 's') {
      out += next == 'e' ? '\x1b' : ' ';
      i += 2;
    } else if (is_digit(next) || next == 'x' || next == 'X') {
      size_t k = is_digit(next) ? i + 1 : i + 2;
      uint32_t v = is_digit(next) ? model_unsigned(a, k) : model_digits(a, k, 16);
      if (v > 255) return {true, ""};
      out += (char)v;  // a NUL ends the stored text, not the checking
      i = k;
    } else {
      out += (char)next;
      i += 2;
    }
  }
  return {false, out.substr(0, out.find('\0'))};
}

std::string model_marker(const std::string& a) {
  std::string out;
  for (size_t i = 0; at(a, i) != 0;) {
    uint8_t b = at(a, i);
    if (is_lead_byte(b)) {
      if (!is_second_byte(at(a, i + 1))) break;
      out += a.substr(i, 2);
      i += 2;
    } else if (b == '\\') {
      uint8_t next = at(a, i + 1);
      if (is_lead_byte(next)) {
        ++i;
      } else if (next == 0) {
        break;
      } else {
        out += next == 's' ? ' ' : next == 't' ? '\t' : (char)next;
        i += 2;
      }
    } else {
      out += (char)b;
      ++i;
    }
  }
  return out;
}

// The fields after the pair rules, or refused.
bool model_pair(const std::string& a, int16_t& first, int16_t& second) {
  size_t p = 0;
  if (sign_or_digit(at(a, p))) {
    size_t k = p;
    first = model_signed(a, k);
    while (sign_or_digit(at(a, p))) ++p;
  }
  if (at(a, p) != 0) {
    ++p;
    if (sign_or_digit(at(a, p))) {
      size_t k = p;
      second = model_signed(a, k);
      while (sign_or_digit(at(a, p))) ++p;
    }
    if (at(a, p) != 0) return false;
  }
  return first >= 1 && first <= 999 && second >= 1 && second <= 999;
}

// The message of a refused argument, as the stream carries it.
void check_refusal(int code, uint8_t letter, const std::string& argument) {
  FUZZ_CHECK(code == 1);
  std::string expected = std::string(program_name) + ": command line option error ( -" +
                         (char)letter + " " + argument + " )\n";
  FUZZ_CHECK(sim::stderr_bytes() == fuzz::as_written(expected));
}

void check_attribute(uint8_t selector, const std::string& argument, const char* arg) {
  static const char letters[] = "jEeKkgBbu";
  uint8_t letter = (uint8_t)letters[selector % 9];
  Decoded expected = model_attribute(argument);
  char* result = nullptr;
  int code = fuzz::run_trapped(
      [&] { result = decode_attribute(arg, letter, SOURCE_COMMAND_LINE); });
  if (expected.refused) {
    check_refusal(code, letter, argument);
    return;
  }
  FUZZ_CHECK(code == -1);
  FUZZ_CHECK(strlen(result) <= 255);
  FUZZ_CHECK(expected.text == result);
  FUZZ_CHECK(sim::stderr_bytes().empty());
}

void check_pair(fuzz::Input& in, const std::string& argument, const char* arg) {
  uint8_t letter = in.byte() & 1 ? 'J' : 'L';
  int16_t first = (int16_t)in.word(), second = (int16_t)in.word();
  int16_t f = first, s = second;
  bool accepted = model_pair(argument, f, s);
  int code = fuzz::run_trapped(
      [&] { decode_pair(&first, &second, arg, SOURCE_COMMAND_LINE, letter); });
  if (!accepted) {
    check_refusal(code, letter, argument);
    return;
  }
  FUZZ_CHECK(code == -1 && first == f && second == s);
}

// The letters with numbers and one-letter arguments, through the table.
void check_letter(uint8_t selector, const std::string& argument, const char* arg) {
  static const char letters[] = "scCrlmpiIxaz";
  uint8_t letter = (uint8_t)letters[selector % 12];
  MenuSettings& s = settings;
  int code = fuzz::run_trapped([&] { apply_option(letter, arg, SOURCE_COMMAND_LINE); });
  size_t k = 0;
  switch (letter) {
    case 'i':
    case 'I': {
      uint16_t v = (uint16_t)model_unsigned(argument, k);
      if (v < 1 || v > 255) return check_refusal(code, letter, argument);
      FUZZ_CHECK(code == -1 && s.key_interrupt == v);
      FUZZ_CHECK(s.key_interrupt_only == (letter == 'I' ? 1 : 0));
      return;
    }
    case 'x':
      FUZZ_CHECK(code == -1 && s.key_interrupt_ax == (uint16_t)model_unsigned(argument, k));
      return;
    case 'a':
    case 'z': {
      const char* choices = letter == 'a' ? "NA" : "VH";
      const char* found = argument.size() == 1 && argument[0] != '\0'
                              ? strchr(choices, upper_ascii((uint8_t)argument[0]))
                              : nullptr;
      if (found == nullptr) return check_refusal(code, letter, argument);
      int16_t field = letter == 'a' ? s.selector_keys : s.fill_order;
      FUZZ_CHECK(code == -1 && field == (int16_t)(found - choices + 1));
      return;
    }
    default: {
      int16_t v = model_signed(argument, k);
      if (v <= 0) return check_refusal(code, letter, argument);
      int16_t field = letter == 's'   ? s.row_step
                      : letter == 'c' ? s.columns
                      : letter == 'C' ? s.column_step
                      : letter == 'r' ? s.rows
                      : letter == 'l' ? s.title_width
                      : letter == 'm' ? s.page_title_width
                                      : s.start_page;
      FUZZ_CHECK(code == -1 && field == v);
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t decoder = in.byte();
  uint8_t selector = in.byte();
  sim::Machine machine;
  machine.environment_from_process = false;
  sim::boot(machine);
  init_settings();
  derive_program_names(machine.program.c_str());

  // The pair takes four more bytes (the fields before) before its text.
  std::string pair_head;
  if (decoder % 6 == 2) pair_head = in.bytes(5);
  std::string argument = in.rest();
  argument = argument.substr(0, argument.find('\0'));
  // An exact heap copy, so that a read past the NUL is seen.
  char* arg = new char[argument.size() + 1];
  memcpy(arg, argument.c_str(), argument.size() + 1);

  switch (decoder % 6) {
    case 0:
      check_attribute(selector, argument, arg);
      break;
    case 1: {
      char* result = decode_marker(arg);
      FUZZ_CHECK(model_marker(argument) == result);
      FUZZ_CHECK(strlen(result) <= argument.size());
      break;
    }
    case 2: {
      fuzz::Input head((const uint8_t*)pair_head.data(), pair_head.size());
      check_pair(head, argument, arg);
      break;
    }
    case 3: {
      const char* end = nullptr;
      size_t k = 0;
      int16_t expected = model_signed(argument, k);
      FUZZ_CHECK(read_signed_number(arg, &end) == expected && end == arg + k);
      break;
    }
    case 4: {
      const char* end = nullptr;
      size_t k = 0;
      uint32_t expected = model_unsigned(argument, k);
      FUZZ_CHECK(read_unsigned_number(arg, &end) == expected && end == arg + k);
      break;
    }
    default:
      check_letter(selector, argument, arg);
      break;
  }
  delete[] arg;
  fuzz::clean_up();
  return 0;
}
