// Fuzz target: the decoders of the option letters (attributes, markers,
// pairs, the signed and unsigned numbers, and through the option table the
// positive, interrupt and one-letter arguments).
//
// Written arguments: the argument is built here from pieces, each with the
// result that the decoding rules give it (an escape and its byte, a number
// written in a chosen base with its value, a pair, a piece that ends the
// text or is refused), and the decoder must give exactly those results;
// the C library's strtoull judges the value of a digit string. Arbitrary
// arguments are checked for what must hold of any result: lengths, the
// bytes a number read may pass over, the fields a pair may change, and a
// refusal that ends the run through the option error with exit code 1 and
// its message. A table of small examples, worked out by hand, runs once at
// start.
//
// Input: one byte choosing the decoder (below 6: arbitrary text; 6 to 11:
// written from pieces), one byte of its own (the letter), for the pair four
// bytes of the fields before, then the argument text or the pieces.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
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

const size_t ATTRIBUTE_LIMIT = 255;

bool lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool second(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
bool digit(uint8_t b) { return b >= '0' && b <= '9'; }
bool sign_or_digit(uint8_t b) { return digit(b) || b == '+' || b == '-'; }
bool hex_digit(uint8_t b) { return strchr("0123456789abcdefABCDEF", b) != nullptr && b != 0; }

uint8_t lead_byte(uint8_t k) { return k % 2 ? (uint8_t)(0x81 + k % 31) : (uint8_t)(0xE0 + k % 29); }
uint8_t second_byte(uint8_t k) { return k % 2 ? (uint8_t)(0x40 + k % 63) : (uint8_t)(0x80 + k % 125); }
// A byte that is not a valid second byte and not NUL.
uint8_t no_second_byte(uint8_t k) { return (uint8_t)"\x01\x09\x20\x3F\x7F\xFD\xFE\xFF"[k % 8]; }
// Any byte but NUL, a backslash and a lead byte.
uint8_t plain_byte(uint8_t k) {
  uint8_t b = (uint8_t)(k == 0 ? 1 : k);
  return (b == '\\' || lead(b)) ? (uint8_t)'q' : b;
}
std::string pair_of(fuzz::Input& in) {
  uint8_t a = lead_byte(in.byte());
  return {(char)a, (char)second_byte(in.byte())};
}

// A run of digits chosen by the input: n digits of the base, the first not
// '0' when asked.
std::string digit_run(fuzz::Input& in, int base, size_t n, bool first_not_zero) {
  static const char digits[] = "0123456789abcdefABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    uint8_t k = in.byte();
    char d = base == 16 ? digits[k % 22] : digits[k % base];
    if (i == 0 && first_not_zero && d == '0') d = '1';
    out += d;
  }
  return out;
}

// The value of a digit string of base by the unsigned number rules: every
// digit while the value stays within 32 bits; *taken the digits read.
uint32_t saturated(const std::string& digits, int base, size_t* taken) {
  size_t n = digits.size();
  // The longest beginning whose value fits; strtoull judges each.
  while (n > 0) {
    std::string front = digits.substr(0, n);
    errno = 0;
    unsigned long long v = strtoull(front.c_str(), nullptr, base);
    if (errno == 0 && v <= 0xFFFFFFFFull) {
      *taken = n;
      return n == digits.size() ? (uint32_t)v : 0xFFFFFFFFu;
    }
    --n;
  }
  *taken = 0;
  return 0;
}

// A written unsigned number: its text, how much of it is read, its value,
// and whether a following byte b would be read as one more of its digits.
struct Number {
  std::string text;
  size_t read = 0;
  uint32_t value = 0;
  int base = 10;
  bool bare_zero = false;  // "0" alone: an 'x' after it makes a prefix
  bool extends(uint8_t b) const {
    if (bare_zero && (b == 'x' || b == 'X')) return true;
    return base == 16 ? hex_digit(b) : digit(b) && b - '0' < base;
  }
};

// An unsigned number as the attribute escapes and -i, -I and -x read it:
// decimal, octal with a leading 0, or hexadecimal after "0x" or "0X".
Number unsigned_number(fuzz::Input& in) {
  Number n;
  uint8_t form = in.byte();
  size_t length = in.byte() % 14;
  switch (form % 4) {
    case 0:
    case 1:
      n.base = 10;
      n.text = digit_run(in, 10, length + 1, true);
      break;
    case 2:
      n.base = 8;
      n.text = "0" + digit_run(in, 8, length, false);
      break;
    default:
      n.base = 16;
      n.text = std::string(form & 4 ? "0X" : "0x") + digit_run(in, 16, length, false);
      break;
  }
  std::string digits = n.base == 16 ? n.text.substr(2) : n.text;
  size_t taken = 0;
  n.value = saturated(digits, n.base, &taken);
  // Digits past the largest value stay unread: the reading ends there.
  n.read = n.text.size() - (digits.size() - taken);
  n.bare_zero = n.text == "0";
  return n;
}

struct Attribute {
  std::string text;      // the argument
  std::string decoded;   // the stored text
  bool refused = false;  // the rules refuse it
};

// An attribute argument written from pieces, with its decoding: the
// pieces' bytes in order, cut before the first that does not fit 255
// bytes (a pair goes whole or not at all); a NUL ends the stored text but
// not the reading.
Attribute written_attribute(fuzz::Input& in) {
  Attribute a;
  std::string out;
  bool full = false, ended = false;
  const Number* before = nullptr;  // the number the last piece wrote
  Number last;
  auto add = [&](const std::string& bytes) {
    if (full || ended || a.refused) return;
    if (out.size() + bytes.size() > ATTRIBUTE_LIMIT) {
      full = true;
      return;
    }
    out += bytes;
    if (out.size() == ATTRIBUTE_LIMIT) full = true;
  };
  while (!in.empty() && a.text.size() < 600) {
    uint8_t kind = in.byte() % 16;
    const Number* previous = before;
    before = nullptr;
    if (kind <= 3) {
      uint8_t b = plain_byte(in.byte());
      if (previous != nullptr && previous->extends(b)) b = 'q';
      a.text += (char)b;
      add(std::string(1, (char)b));
    } else if (kind == 4) {
      std::string pair = pair_of(in);
      a.text += pair;
      add(pair);
    } else if (kind == 5) {
      // The two escapes, lower case only.
      bool escape = in.byte() & 1;
      a.text += escape ? "\\e" : "\\s";
      add(escape ? "\x1b" : " ");
    } else if (kind == 6) {
      // Any other byte after a backslash stands for itself.
      uint8_t b = plain_byte(in.byte());
      if (b == 'e' || b == 's' || b == 'x' || b == 'X' || digit(b)) b = "\\nE"[b % 3];
      a.text += '\\';
      a.text += (char)b;
      add(std::string(1, (char)b));
    } else if (kind == 7) {
      // A backslash before a pair goes.
      std::string pair = pair_of(in);
      a.text += "\\" + pair;
      add(pair);
    } else if (kind <= 10) {
      // A number after the backslash, from its first digit or after an x.
      last = unsigned_number(in);
      bool after_x = kind == 10 && last.base == 16;
      std::string text = after_x ? std::string(in.byte() & 1 ? "\\X" : "\\x") + last.text.substr(2)
                                 : "\\" + last.text;
      a.text += text;
      // Read only while the text has room; then a value above 255 is refused.
      if (!full && !ended && !a.refused) {
        if (last.value > 255) {
          a.refused = true;
        } else {
          add(std::string(1, (char)last.value));
        }
      }
      before = &last;
    } else if (kind == 11) {
      // An x without a hexadecimal digit after it: the value 0.
      a.text += in.byte() & 1 ? "\\X" : "\\x";
      add(std::string(1, '\0'));
      uint8_t b = plain_byte(in.byte());
      if (hex_digit(b)) b = 'g';
      a.text += (char)b;
      add(std::string(1, (char)b));
    } else {
      // A piece that ends the text; nothing after it is read, so a number
      // there is never refused.
      uint8_t how = in.byte() % 4;
      std::string rest = in.rest();
      rest = rest.substr(0, rest.find('\0'));
      if (how == 0) {
        a.text += (char)lead_byte(in.byte());  // the last byte
      } else if (how == 1) {
        a.text += (char)lead_byte((uint8_t)rest.size());
        a.text += (char)no_second_byte((uint8_t)rest.size());
        a.text += rest;
      } else if (how == 2) {
        a.text += "\\";  // the last byte
      } else {
        a.text += "\\";
        a.text += (char)lead_byte((uint8_t)rest.size());
        a.text += (char)no_second_byte((uint8_t)rest.size());
        a.text += rest;
      }
      ended = true;
      break;
    }
  }
  a.decoded = out.substr(0, out.find('\0'));
  return a;
}

// A marker argument and its decoding.
void written_marker(fuzz::Input& in, std::string* text, std::string* decoded) {
  while (!in.empty() && text->size() < 600) {
    uint8_t kind = in.byte() % 8;
    if (kind <= 2) {
      uint8_t b = plain_byte(in.byte());
      *text += (char)b;
      *decoded += (char)b;
    } else if (kind == 3) {
      std::string pair = pair_of(in);
      *text += pair;
      *decoded += pair;
    } else if (kind == 4) {
      bool blank = in.byte() & 1;
      *text += blank ? "\\s" : "\\t";
      *decoded += blank ? ' ' : '\t';
    } else if (kind == 5) {
      // Any other byte after a backslash, a backslash too, stands for
      // itself: no \e here, no numbers.
      uint8_t b = plain_byte(in.byte());
      if (b == 's' || b == 't') b = "\\e0x"[in.byte() % 4];
      *text += '\\';
      *text += (char)b;
      *decoded += (char)b;
    } else if (kind == 6) {
      std::string pair = pair_of(in);
      *text += "\\" + pair;
      *decoded += pair;
    } else {
      uint8_t how = in.byte() % 3;
      std::string rest = in.rest();
      rest = rest.substr(0, rest.find('\0'));
      if (how == 0) *text += (char)lead_byte(in.byte());
      if (how == 1) *text += std::string(1, (char)lead_byte(1)) + (char)no_second_byte(in.byte()) + rest;
      if (how == 2) *text += "\\";
      break;
    }
  }
}

// A signed decimal number as the positive numbers and the pairs read it:
// optional sign, digits (wrapping at 16 bits).
std::string signed_number(fuzz::Input& in, int16_t* value) {
  uint8_t k = in.byte();
  std::string sign = k % 3 == 0 ? "" : k % 3 == 1 ? "+" : "-";
  std::string digits = digit_run(in, 10, in.byte() % 8, false);
  uint64_t v = digits.empty() ? 0 : strtoull(digits.c_str(), nullptr, 10);
  uint16_t low = (uint16_t)(v & 0xFFFF);
  if (sign == "-") low = (uint16_t)(0x10000 - low);
  *value = (int16_t)low;
  return sign + digits;
}

// Blanks and tabs that the numbers skip first.
std::string leading_blanks(fuzz::Input& in) {
  std::string out;
  for (uint8_t k = in.byte() % 4; k > 0; --k) out += in.byte() & 1 ? ' ' : '\t';
  return out;
}

// What follows a number: the end, or a byte that the number cannot take
// (after a signed number that may be empty, no sign and no blank either).
std::string number_end(fuzz::Input& in, const Number* number) {
  uint8_t b = in.byte();
  if (b % 4 == 0) return "";
  b = plain_byte(b);
  if (number != nullptr ? number->extends(b) : sign_or_digit(b) || b == ' ' || b == '\t') b = 'g';
  std::string rest = in.rest().substr(0, 20);
  return std::string(1, (char)b) + rest.substr(0, rest.find('\0'));
}

// The message of a refused argument, as the stream carries it.
void check_refusal(int code, uint8_t letter, const std::string& argument) {
  FUZZ_CHECK(code == 1);
  std::string expected = std::string(program_name) + ": command line option error ( -" +
                         (char)letter + " " + argument + " )\n";
  FUZZ_CHECK(sim::stderr_bytes() == fuzz::as_written(expected));
}

char* heap_copy(const std::string& s) {
  // An exact heap copy, so that a read past the NUL is seen.
  char* copy = new char[s.size() + 1];
  memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

const char ATTRIBUTE_LETTERS[] = "jEeKkgBbu";

void check_attribute(uint8_t letter, const std::string& argument, const Attribute* expected) {
  char* arg = heap_copy(argument);
  char* result = nullptr;
  int code = sim::run(
      [&] { result = decode_attribute(arg, letter, SOURCE_COMMAND_LINE); });
  if (expected != nullptr) {
    if (expected->refused) {
      check_refusal(code, letter, argument);
    } else {
      FUZZ_CHECK(code == -1 && expected->decoded == result);
    }
  } else if (code == -1) {
    // Every escape is two bytes or more for one, so never longer; without
    // a backslash, the argument itself up to a broken pair or the limit.
    FUZZ_CHECK(strlen(result) <= ATTRIBUTE_LIMIT && strlen(result) <= argument.size());
    if (argument.find('\\') == std::string::npos) {
      std::string front = argument.substr(0, strlen(result));
      FUZZ_CHECK(front == result);
      size_t n = front.size();
      uint8_t next = n < argument.size() ? (uint8_t)argument[n] : 0;
      FUZZ_CHECK(n == argument.size() || n == ATTRIBUTE_LIMIT ||
                 (lead(next) && (n + 1 >= argument.size() || !second((uint8_t)argument[n + 1]) ||
                                 n + 2 > ATTRIBUTE_LIMIT)));
    }
  } else {
    // Only a number can be refused.
    check_refusal(code, letter, argument);
    FUZZ_CHECK(argument.find("\\") != std::string::npos);
  }
  if (code == -1) FUZZ_CHECK(sim::stderr_bytes().empty());
  delete[] arg;
}

void check_marker(const std::string& argument, const std::string* expected) {
  char* arg = heap_copy(argument);
  char* result = decode_marker(arg);
  FUZZ_CHECK(strlen(result) <= argument.size());
  if (expected != nullptr) FUZZ_CHECK(*expected == result);
  if (argument.find('\\') == std::string::npos) {
    // No escapes: the argument up to a broken pair.
    std::string front = argument.substr(0, strlen(result));
    FUZZ_CHECK(front == result);
    size_t n = front.size();
    FUZZ_CHECK(n == argument.size() || lead((uint8_t)argument[n]));
  }
  delete[] arg;
}

// decode_pair on argument with the fields first and second before; the
// expected fields and acceptance when known.
void check_pair(uint8_t letter, int16_t first, int16_t second_field, const std::string& argument,
                const bool* accepted, int16_t want_first, int16_t want_second) {
  char* arg = heap_copy(argument);
  int16_t f = first, s = second_field;
  int code = sim::run([&] { decode_pair(&f, &s, arg, SOURCE_COMMAND_LINE, letter); });
  if (accepted != nullptr) {
    if (*accepted) {
      FUZZ_CHECK(code == -1 && f == want_first && s == want_second);
    } else {
      check_refusal(code, letter, argument);
    }
  } else if (code == -1) {
    FUZZ_CHECK(f >= 1 && f <= 999 && s >= 1 && s <= 999);
    // A field changes only when a number stands for it.
    if (argument.empty() || !sign_or_digit((uint8_t)argument[0])) FUZZ_CHECK(f == first);
    if (argument.size() < 2) FUZZ_CHECK(s == second_field);
  } else {
    check_refusal(code, letter, argument);
  }
  delete[] arg;
}

// A pair argument from pieces: [number] [separator [number]] [more].
void written_pair(fuzz::Input& in, uint8_t letter) {
  int16_t first = (int16_t)in.word(), second_field = (int16_t)in.word();
  int16_t want_first = first, want_second = second_field;
  std::string text;
  auto number = [&](int16_t* field) {
    int16_t v;
    std::string written = signed_number(in, &v);
    if (written.empty()) return;  // no number: the field stays
    *field = v;
    text += written;
    // More signs and digits after it are passed over.
    if (in.byte() % 4 == 0) {
      text += in.byte() & 1 ? '+' : '-';
      for (uint8_t k = in.byte() % 4; k > 0; --k) text += "+-0123456789"[in.byte() % 12];
    }
  };
  uint8_t shape = in.byte();
  if (shape & 1) number(&want_first);
  bool junk = false;
  if (shape & 2) {
    uint8_t b = plain_byte(in.byte());
    if (sign_or_digit(b)) b = ',';
    text += (char)b;
    if (shape & 4) number(&want_second);
    if (shape & 8) {
      // Anything left is refused.
      uint8_t b2 = plain_byte(in.byte());
      if (sign_or_digit(b2)) b2 = ';';
      text += (char)b2;
      std::string rest = in.rest();
      text += rest.substr(0, rest.find('\0'));
      junk = true;
    }
  }
  bool accepted = !junk && want_first >= 1 && want_first <= 999 && want_second >= 1 &&
                  want_second <= 999;
  check_pair(letter, first, second_field, text, &accepted, want_first, want_second);
}

const char NUMBER_LETTERS[] = "scCrlmpiIxaz";

// The letter's field after apply_option, and whether it was accepted.
void check_letter(uint8_t letter, const std::string& argument, const bool* accepted,
                  int32_t want) {
  char* arg = heap_copy(argument);
  MenuSettings& s = settings;
  int code = sim::run([&] { apply_option(letter, arg, SOURCE_COMMAND_LINE); });
  delete[] arg;
  if (code != -1) {
    check_refusal(code, letter, argument);
    FUZZ_CHECK(accepted == nullptr || !*accepted);
    return;
  }
  FUZZ_CHECK(accepted == nullptr || *accepted);
  int32_t field;
  switch (letter) {
    case 'i':
    case 'I':
      FUZZ_CHECK(s.key_interrupt >= 1 && s.key_interrupt <= 255);
      FUZZ_CHECK(s.key_interrupt_only == (letter == 'I' ? 1 : 0));
      field = s.key_interrupt;
      break;
    case 'x': field = s.key_interrupt_ax; break;
    case 'a': field = s.selector_keys; break;
    case 'z': field = s.fill_order; break;
    default:
      field = letter == 's'   ? s.row_step
              : letter == 'c' ? s.columns
              : letter == 'C' ? s.column_step
              : letter == 'r' ? s.rows
              : letter == 'l' ? s.title_width
              : letter == 'm' ? s.page_title_width
                              : s.start_page;
      FUZZ_CHECK(field > 0);
      break;
  }
  if (letter == 'a' || letter == 'z') FUZZ_CHECK(argument.size() == 1 && (field == 1 || field == 2));
  if (accepted != nullptr) FUZZ_CHECK(field == want);
}

void written_letter(fuzz::Input& in, uint8_t letter) {
  std::string text = leading_blanks(in);
  bool accepted;
  int32_t want;
  if (letter == 'a' || letter == 'z') {
    // One byte, either case of the two letters, or anything else.
    const char* choices = letter == 'a' ? "NAna" : "VHvh";
    uint8_t k = in.byte();
    text = k & 1 ? std::string(1, choices[k / 2 % 4]) : in.bytes(in.byte() % 3);
    text = text.substr(0, text.find('\0'));
    const char* found = text.size() == 1 ? strchr(choices, text[0]) : nullptr;
    accepted = found != nullptr;
    want = accepted ? (found - choices) % 2 + 1 : 0;
  } else if (letter == 'i' || letter == 'I' || letter == 'x') {
    uint8_t sign = in.byte() % 3;
    Number n = unsigned_number(in);
    text += (sign == 1 ? "+" : sign == 2 ? "-" : "") + n.text + number_end(in, &n);
    uint16_t low = sign == 2 ? 0 : (uint16_t)n.value;
    accepted = letter == 'x' || (low >= 1 && low <= 255);
    want = low;
  } else {
    int16_t v;
    text += signed_number(in, &v) + number_end(in, nullptr);
    accepted = v > 0;
    want = v;
  }
  check_letter(letter, text, &accepted, want);
}

// read_signed_number and read_unsigned_number on written numbers: value
// and end.
void written_reads(fuzz::Input& in, bool is_signed) {
  std::string text = leading_blanks(in);
  if (is_signed) {
    int16_t v;
    text += signed_number(in, &v);
    size_t end = text.size();
    text += number_end(in, nullptr);
    char* arg = heap_copy(text);
    const char* stop = nullptr;
    FUZZ_CHECK(read_signed_number(arg, &stop) == v && stop == arg + end);
    delete[] arg;
    return;
  }
  uint8_t sign = in.byte() % 3;
  Number n = unsigned_number(in);
  size_t end = text.size() + (sign != 0) + n.read;
  text += (sign == 1 ? "+" : sign == 2 ? "-" : "") + n.text;
  text += number_end(in, &n);
  char* arg = heap_copy(text);
  const char* stop = nullptr;
  FUZZ_CHECK(read_unsigned_number(arg, &stop) == (sign == 2 ? 0 : n.value) && stop == arg + end);
  delete[] arg;
}

// Any text: the end lies inside it, and what lies before the end is what
// a number may hold.
void arbitrary_reads(const std::string& argument, bool is_signed) {
  char* arg = heap_copy(argument);
  const char* stop = nullptr;
  if (is_signed) {
    int16_t v = read_signed_number(arg, &stop);
    FUZZ_CHECK(stop >= arg && stop <= arg + argument.size());
    std::string taken(arg, (size_t)(stop - arg));
    size_t body = taken.find_first_not_of(" \t");
    if (body == std::string::npos) {
      FUZZ_CHECK(v == 0 && taken.size() == strspn(arg, " \t"));
    } else {
      if (taken[body] == '+' || taken[body] == '-') ++body;
      FUZZ_CHECK(taken.find_first_not_of("0123456789", body) == std::string::npos);
      FUZZ_CHECK(!digit((uint8_t)*stop));
    }
  } else {
    uint32_t v = read_unsigned_number(arg, &stop);
    FUZZ_CHECK(stop >= arg && stop <= arg + argument.size());
    std::string taken(arg, (size_t)(stop - arg));
    size_t body = std::min(taken.find_first_not_of(" \t"), taken.size());
    bool negative = body < taken.size() && taken[body] == '-';
    if (negative) FUZZ_CHECK(v == 0);
    FUZZ_CHECK(taken.find_first_not_of(" \t+-0123456789abcdefABCDEFxX") == std::string::npos);
  }
  delete[] arg;
}

// Examples worked out by hand, run once at start.
void check_examples() {
  struct AttributeExample {
    const char* argument;
    const char* decoded;  // nullptr: refused
  };
  static const AttributeExample attributes[] = {
      {"\\e[32m", "\x1b[32m"}, {"\\x1b[32m", "\x1b[32m"}, {"\\X1B[32m", "\x1b[32m"},
      {"\\033[32m", "\x1b[32m"}, {"\\27[32m", "\x1b[32m"}, {"\\256", nullptr},
      {"\\0abc", ""}, {"\\E\\n\\\\", "En\\"}, {"\\s\\t", " t"}, {"\\0x1bg", "\x1b" "g"},
      {"\\038", "\x03" "8"}, {"\\0xg", ""}, {"a\\", "a"}, {"\\\x81\x9c", "\x81\x9c"},
      {"\x81\x9c\x81", "\x81\x9c"}, {"\x81 \\999", ""}, {"\\255\\", "\xff"},
      {"\\4294967296", nullptr}, {"\\0\\300", nullptr},
  };
  for (const AttributeExample& e : attributes) {
    Attribute a;
    a.text = e.argument;
    a.refused = e.decoded == nullptr;
    if (e.decoded != nullptr) a.decoded = e.decoded;
    check_attribute('e', a.text, &a);
    fuzz::clean_up();
    sim::Machine machine;
    sim::boot(machine);
  }
  static const char* const markers[][2] = {
      {"\\sREM", " REM"}, {"REM\\s", "REM "}, {"\\\\", "\\"}, {"\\t", "\t"}, {"\\e", "e"},
      {"\\27", "27"}, {"a\x81\x20", "a"}, {"\\", ""},
  };
  for (const auto& m : markers) {
    std::string want = m[1];
    check_marker(m[0], &want);
  }
  struct PairExample {
    const char* argument;
    bool accepted;
    int16_t first, second;  // from 20 and 5
  };
  static const PairExample pairs[] = {
      {"30", true, 30, 5},    {",7", true, 20, 7},     {"30,1000", false, 0, 0},
      {"0,5", false, 0, 0},   {"0", false, 0, 0},      {"30;7", true, 30, 7},
      {"", true, 20, 5},      {"+-5,1", false, 0, 0},  {"5,", true, 5, 5},
      {"7+3,+9-", true, 7, 9}, {"1,2,", false, 0, 0},  {"65537,2", true, 1, 2},
  };
  for (const PairExample& p : pairs) {
    check_pair('L', 20, 5, p.argument, &p.accepted, p.first, p.second);
    fuzz::clean_up();
    sim::Machine machine;
    sim::boot(machine);
  }
  struct LetterExample {
    char letter;
    const char* argument;
    bool accepted;
    int32_t value;
  };
  static const LetterExample letters[] = {
      {'r', "0", false, 0},     {'c', "-2", false, 0},      {'p', "x", false, 0},
      {'p', "3abc", true, 3},   {'s', " \t+4", true, 4},    {'r', "65537", true, 1},
      {'i', "0x60", true, 96},  {'i', "0140", true, 96},    {'i', "256", false, 0},
      {'i', "0", false, 0},     {'i', "-5", false, 0},      {'I', "0x10060", true, 0x60},
      {'x', "-1", true, 0},     {'x', "0xFFFF", true, 65535}, {'x', "99999999999", true, 65535},
      {'a', "n", true, 1},      {'a', "NA", false, 0},      {'z', "h", true, 2},
      {'z', "", false, 0},
  };
  for (const LetterExample& l : letters) {
    init_settings();
    check_letter((uint8_t)l.letter, l.argument, &l.accepted, l.value);
    fuzz::clean_up();
    sim::Machine machine;
    sim::boot(machine);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sim::Machine machine;
  machine.environment_from_process = false;
  sim::boot(machine);
  init_settings();
  derive_program_names(machine.program.c_str());
  check_examples();
  fuzz::clean_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t decoder = in.byte();
  uint8_t selector = in.byte();
  sim::Machine machine;
  machine.environment_from_process = false;
  sim::boot(machine);
  init_settings();
  derive_program_names(machine.program.c_str());
  bool written = decoder % 12 >= 6;

  if (written) {
    switch (decoder % 6) {
      case 0: {
        Attribute a = written_attribute(in);
        check_attribute((uint8_t)ATTRIBUTE_LETTERS[selector % 9], a.text, &a);
        break;
      }
      case 1: {
        std::string text, decoded;
        written_marker(in, &text, &decoded);
        check_marker(text, &decoded);
        break;
      }
      case 2: written_pair(in, selector & 1 ? 'J' : 'L'); break;
      case 3: written_reads(in, true); break;
      case 4: written_reads(in, false); break;
      default: written_letter(in, (uint8_t)NUMBER_LETTERS[selector % 12]); break;
    }
    fuzz::clean_up();
    return 0;
  }

  // The pair takes five more bytes (the letter, the fields before) first.
  std::string pair_head;
  if (decoder % 6 == 2) pair_head = in.bytes(5);
  std::string argument = in.rest();
  argument = argument.substr(0, argument.find('\0'));
  switch (decoder % 6) {
    case 0: check_attribute((uint8_t)ATTRIBUTE_LETTERS[selector % 9], argument, nullptr); break;
    case 1: check_marker(argument, nullptr); break;
    case 2: {
      fuzz::Input head((const uint8_t*)pair_head.data(), pair_head.size());
      uint8_t letter = head.byte() & 1 ? 'J' : 'L';
      int16_t first = (int16_t)head.word(), second_field = (int16_t)head.word();
      check_pair(letter, first, second_field, argument, nullptr, 0, 0);
      break;
    }
    case 3: arbitrary_reads(argument, true); break;
    case 4: arbitrary_reads(argument, false); break;
    default: check_letter((uint8_t)NUMBER_LETTERS[selector % 12], argument, nullptr, 0); break;
  }
  fuzz::clean_up();
  return 0;
}
