// PC-9800 console bytes and DOS text streams as a UTF-8 terminal wants
// them. The console side keeps a screen model beside the translation: it
// knows where the PC-9800 cursor stands after every piece, which the
// terminal's own idea of a character's width may not match.
#include "pick-sim/terminal_text.h"

#include <string.h>

#include <vector>

#include "check/sjis.h"

namespace sim {

namespace {

constexpr uint8_t ESC = 0x1B;
const char REPLACEMENT[] = "\xEF\xBF\xBD";

// The PC-9800's colour numbers 16 to 23 in hardware order (black, red,
// blue, magenta, green, cyan, yellow, white) as ANSI colours.
const int PC98_COLOUR_TO_ANSI[8] = {30, 31, 34, 35, 32, 36, 33, 37};

std::string number(int n) { return std::to_string(n); }

}  // namespace

std::string ConsoleToTerminal::character(const std::string& bytes) {
  write_console(&model_, bytes);
  unsigned char first = (unsigned char)bytes[0];
  if (bytes.size() == 1 && first < 0x80) {
    if (first == '\r' || first == '\n' || first == '\b' || first == '\t' || first == 0x07)
      return bytes;
    if (first < 0x20 || first == 0x7F) return "";
    return bytes;
  }
  std::string out = sjis_char_to_utf8(bytes.data(), bytes.size());
  // The terminal may give the character one column or two, whatever the
  // PC-9800 does; put the cursor where the PC-9800's stands.
  if (!model_.wrap_pending) out += "\x1b[" + number(model_.column) + "G";
  return out;
}

std::string ConsoleToTerminal::attributes(const std::string& parameters) {
  std::string out = "\x1b[";
  size_t i = 0;
  bool first = true;
  while (i <= parameters.size()) {
    size_t end = parameters.find(';', i);
    if (end == std::string::npos) end = parameters.size();
    std::string p = parameters.substr(i, end - i);
    if (!(p.empty() && parameters.empty())) {
      int n = 0;
      for (char c : p) n = n < 1000 ? n * 10 + (c - '0') : n;
      std::string spelled = p.empty() ? "0" : p;
      if (n >= 16 && n <= 23) spelled = number(PC98_COLOUR_TO_ANSI[n - 16]);
      if (n >= 40 && n <= 47) spelled = number(n - 10) + ";7";  // reverse in that colour
      out += (first ? "" : ";") + spelled;
      first = false;
    }
    i = end + 1;
  }
  return out + "m";
}

std::string ConsoleToTerminal::sequence(uint8_t final_byte) {
  write_console(&model_, held_);
  std::string body = held_.substr(2, held_.size() - 3);
  held_.clear();
  char marker = 0;
  if (!body.empty() && strchr("><=?", body[0]) != nullptr) {
    marker = body[0];
    body.erase(0, 1);
  }
  std::string parameters;  // digits and ';' only; intermediates are left out
  for (char c : body)
    if ((c >= '0' && c <= '9') || c == ';') parameters += c;
  if (marker == '>') {
    if (parameters == "5" && final_byte == 'h') return "\x1b[?25l";
    if (parameters == "5" && final_byte == 'l') return "\x1b[?25h";
    return "";
  }
  if (marker != 0) return "";
  int mode = 0;
  for (char c : parameters) {
    if (c == ';') break;
    mode = mode < 1000 ? mode * 10 + (c - '0') : mode;
  }
  switch (final_byte) {
    case 'H':
    case 'f':
      return "\x1b[" + number(model_.row) + ";" + number(model_.column) + "H";
    case 'J':
      if (mode == 2) return "\x1b[2J\x1b[H";  // the PC-9800 also homes the cursor
      return mode <= 1 ? "\x1b[" + number(mode) + "J" : "";
    case 'K':
      return mode <= 2 ? "\x1b[" + number(mode) + "K" : "";
    case 'm':
      return attributes(parameters);
    default:
      return "";
  }
}

std::string ConsoleToTerminal::put(uint8_t byte) {
  if (held_.empty()) {
    if (byte == ESC || sjis_lead(byte)) {
      held_.assign(1, (char)byte);
      return "";
    }
    return character(std::string(1, (char)byte));
  }
  if ((uint8_t)held_[0] != ESC) {  // a lead byte
    std::string lead = held_;
    held_.clear();
    if (sjis_second(byte)) return character(lead + (char)byte);
    std::string out = character(lead);
    return out + put(byte);
  }
  if (held_.size() == 1) {
    if (byte == '[' || byte == '=' || byte == '(' || byte == ')') {
      held_ += (char)byte;
      return "";
    }
    std::string pair = held_ + (char)byte;
    held_.clear();
    write_console(&model_, pair);
    return byte == '*' ? "\x1b[2J\x1b[H" : "";
  }
  char kind = held_[1];
  if (kind == '=' || kind == '(' || kind == ')') {
    held_ += (char)byte;
    size_t length = kind == '=' ? 4 : 3;
    if (held_.size() < length) return "";
    write_console(&model_, held_);
    held_.clear();
    if (kind != '=') return "";  // a character set: nothing to show
    return "\x1b[" + number(model_.row) + ";" + number(model_.column) + "H";
  }
  // "\e[": an optional marker, digits and ';', intermediates, a final byte.
  bool intermediates = false;
  for (size_t i = 2; i < held_.size(); ++i)
    if ((uint8_t)held_[i] >= 0x20 && (uint8_t)held_[i] <= 0x2F) intermediates = true;
  if (held_.size() == 2 && strchr("><=?", byte) != nullptr && byte != 0) {
    held_ += (char)byte;
    return "";
  }
  if (!intermediates && ((byte >= '0' && byte <= '9') || byte == ';')) {
    held_ += (char)byte;
    return "";
  }
  if (byte >= 0x20 && byte <= 0x2F) {
    held_ += (char)byte;
    return "";
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    held_ += (char)byte;
    return sequence(byte);
  }
  // Not a sequence after all: what was held shows nothing, the byte counts.
  held_.clear();
  return put(byte);
}

std::string ConsoleToTerminal::finish() {
  std::string out;
  if (!held_.empty() && (uint8_t)held_[0] != ESC) out = character(held_);
  held_.clear();
  return out;
}

std::string DosTextToUtf8::put(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    unsigned char b = (unsigned char)c;
    if (!lead_.empty()) {
      std::string lead = lead_;
      lead_.clear();
      if (sjis_second(b)) {
        out += sjis_char_to_utf8((lead + c).data(), 2);
        continue;
      }
      out += REPLACEMENT;
    }
    if (after_cr_) {
      after_cr_ = false;
      if (b != '\n') out += '\r';
    }
    if (b == '\r') {
      after_cr_ = true;
    } else if (sjis_lead(b)) {
      lead_.assign(1, c);
    } else if (b < 0x80) {
      out += c;
    } else {
      out += sjis_char_to_utf8(&c, 1);
    }
  }
  return out;
}

std::string DosTextToUtf8::finish() {
  std::string out = lead_.empty() ? "" : REPLACEMENT;
  if (after_cr_) out += '\r';
  lead_.clear();
  after_cr_ = false;
  return out;
}

}  // namespace sim
