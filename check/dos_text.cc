// UTF-8 to Shift-JIS through a table made from Python's codecs at build time
// (check/sjis_table.py), and DOS line ends.
#include "check/dos_text.h"

#include <stddef.h>

namespace sim {

namespace {

// Recognizes UTF-8 bytes, converts them to Shift-JIS through a table searched by code point, and
// makes every line end CR LF. to_dos_text drives the rest: looks_like_utf8 decides whether to
// convert at all, then utf8_char and sjis_code take one character at a time. Line ends are handled
// in a second pass over the converted text. The caller's output is written only once the whole
// conversion has succeeded.
struct CodePair {
  uint16_t code_point;
  uint16_t sjis;
};

const CodePair SJIS_TABLE[] = {
#include "sjis_table.inc"
};

const char BOM[] = "\xEF\xBB\xBF";

bool has_bom(const std::string& bytes) { return bytes.compare(0, 3, BOM) == 0; }

}  // namespace

size_t utf8_char(const std::string& bytes, size_t i, uint32_t* code_point) {
  unsigned char b = (unsigned char)bytes[i];
  size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > bytes.size()) return 0;
  uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
  for (size_t k = 1; k < n; ++k) {
    unsigned char t = (unsigned char)bytes[i + k];
    if ((t & 0xC0) != 0x80) return 0;
    c = c << 6 | (t & 0x3F);
  }
  // The least code point that needs each length. C0 80 decodes to 0 in two bytes, below 80h, and
  // is refused.
  static const uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < LEAST[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;  // overlong, surrogate
  *code_point = c;
  return n;
}

bool looks_like_utf8(const std::string& bytes) {
  if (has_bom(bytes)) return true;
  bool beyond_ascii = false;
  for (size_t i = 0; i < bytes.size();) {
    uint32_t c;
    size_t n = utf8_char(bytes, i, &c);
    if (n == 0) return false;
    if (n > 1) beyond_ascii = true;
    i += n;
  }
  return beyond_ascii;
}

// Finds the first entry not below code_point by halving, so the table must ascend by code point.
// Beyond its last entry low ends at the table's size, hence the bound check before the read.
uint16_t sjis_code(uint32_t code_point) {
  if (code_point < 0x80) return (uint16_t)code_point;
  size_t low = 0, high = sizeof SJIS_TABLE / sizeof SJIS_TABLE[0];
  while (low < high) {
    size_t mid = (low + high) / 2;
    if (SJIS_TABLE[mid].code_point < code_point) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low < sizeof SJIS_TABLE / sizeof SJIS_TABLE[0] && SJIS_TABLE[low].code_point == code_point)
    return SJIS_TABLE[low].sjis;
  return 0;
}

bool to_dos_text(const std::string& bytes, std::string* dos, DosTextFault* fault,
                 DosTextChanges* changes) {
  DosTextChanges seen;
  std::string text;
  if (looks_like_utf8(bytes)) {
    seen.from_utf8 = true;
    seen.byte_order_mark = has_bom(bytes);
    long line = 1, column = 0;
    for (size_t i = has_bom(bytes) ? 3 : 0; i < bytes.size();) {
      uint32_t c = 0;
      size_t n = utf8_char(bytes, i, &c);
      ++column;
      uint16_t code = n == 0 ? 0 : sjis_code(c);
      // Code 0 means no Shift-JIS form, except for U+0000, whose own code is 0.
      if (n == 0 || (code == 0 && c != 0)) {
        fault->line = line;
        fault->column = column;
        fault->code_point = c;
        fault->character = bytes.substr(i, n == 0 ? 1 : n);
        return false;
      }
      if (code > 0xFF) text += (char)(code >> 8);
      text += (char)code;
      if (c == '\n') {
        ++line;
        column = 0;
      }
      i += n;
    }
  } else {
    text = bytes;
  }
  dos->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes can be tested singly here, as the second byte of a Shift-JIS pair is 40h or above and
    // never a CR or LF.
    if (text[i] == '\r' || text[i] == '\n') {
      *dos += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      } else {
        ++(text[i] == '\r' ? seen.cr_alone : seen.lf_alone);
      }
    } else {
      *dos += text[i];
    }
  }
  // A last line without its end gets one; a closing Ctrl-Z stays last.
  size_t end = dos->size();
  // "REM A" and Ctrl-Z become "REM A", CR LF, Ctrl-Z. An empty file, or a lone Ctrl-Z, gets no
  // line end.
  if (end > 0 && (*dos)[end - 1] == '\x1A') --end;
  if (end > 0 && (*dos)[end - 1] != '\n') {
    dos->insert(end, "\r\n");
    seen.last_line_end = true;
  }
  if (changes != nullptr) *changes = seen;
  return true;
}

}  // namespace sim
