// Fuzz target: pick-sim --to-dos over any bytes. It writes the file as DOS
// text, or refuses it at a character that has no Shift-JIS form.
//
// Written: every line ends in CR LF and no other CR or LF is left; the
// last line has its end (before a closing Ctrl-Z); the line ends are the
// input's, one for each CR LF, LF alone and CR alone, plus the one it
// reports putting after the last line; a file that is not UTF-8 keeps its
// other bytes as they are; a UTF-8 file gives one Shift-JIS character for
// each of its characters, ASCII as it stands, without its byte order mark.
// Refused: the file is UTF-8 and the line and character named hold the
// character named, which has no Shift-JIS form (or, after a byte order
// mark, a byte that is no UTF-8).
//
// Input: the file.
#include <string>

#include "check/dos_text.h"
#include "check/sjis.h"
#include "tests/fuzz/support.h"

namespace {

std::string without_line_ends(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes((const char*)data, size);
  std::string dos;
  sim::DosTextFault fault;
  sim::DosTextChanges changes;
  bool utf8 = sim::looks_like_utf8(bytes);
  bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (!sim::to_dos_text(bytes, &dos, &fault, &changes)) {
    FUZZ_CHECK(utf8);
    // Walk the input to the character named.
    size_t i = bom ? 3 : 0;
    long line = 1, column = 1;
    for (;;) {
      FUZZ_CHECK(i < bytes.size());
      uint32_t c = 0;
      size_t n = sim::utf8_char(bytes, i, &c);
      if (line == fault.line && column == fault.column) {
        // A character without a form, or a byte that is no UTF-8 (after a
        // byte order mark, which makes the file UTF-8 whatever follows).
        if (n == 0) {
          FUZZ_CHECK(bom && fault.code_point == 0 && fault.character == bytes.substr(i, 1));
        } else {
          FUZZ_CHECK(c == fault.code_point && bytes.compare(i, n, fault.character) == 0);
          FUZZ_CHECK(c != 0 && sim::sjis_code(c) == 0);
        }
        break;
      }
      FUZZ_CHECK(n > 0);
      if (c == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
      i += n;
    }
    return 0;
  }
  FUZZ_CHECK(changes.from_utf8 == utf8 && changes.byte_order_mark == bom);

  // Line ends: CR LF only, as many as the input had, and the last one.
  long pairs = 0;
  for (size_t i = 0; i < dos.size(); ++i) {
    if (dos[i] == '\r') {
      FUZZ_CHECK(i + 1 < dos.size() && dos[i + 1] == '\n');
      ++pairs;
      ++i;
    } else {
      FUZZ_CHECK(dos[i] != '\n');
    }
  }
  long input_pairs = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++input_pairs;
  FUZZ_CHECK(pairs == input_pairs + changes.lf_alone + changes.cr_alone + (changes.last_line_end ? 1 : 0));
  size_t end = dos.size();
  if (end > 0 && dos[end - 1] == '\x1A') --end;
  FUZZ_CHECK(end == 0 || (end >= 2 && dos.compare(end - 2, 2, "\r\n") == 0));

  if (!utf8) {
    FUZZ_CHECK(without_line_ends(dos) == without_line_ends(bytes));
    return 0;
  }
  // One Shift-JIS character for each character of the input.
  std::string in = without_line_ends(bytes.substr(bom ? 3 : 0));
  std::string out = without_line_ends(dos);
  size_t o = 0;
  for (size_t i = 0; i < in.size();) {
    uint32_t c = 0;
    size_t n = sim::utf8_char(in, i, &c);
    FUZZ_CHECK(n > 0 && o < out.size());
    unsigned char b = (unsigned char)out[o];
    if (c < 0x80) {
      FUZZ_CHECK(b == c);
      o += 1;
    } else if (sim::sjis_lead(b)) {
      FUZZ_CHECK(o + 1 < out.size() && sim::sjis_second((unsigned char)out[o + 1]));
      o += 2;
    } else {
      // A one-byte form: the half-width kana, or the yen sign and the
      // overline on the PC-9800's 5Ch and 7Eh.
      FUZZ_CHECK((b >= 0xA1 && b <= 0xDF) || b == 0x5C || b == 0x7E);
      o += 1;
    }
    i += n;
  }
  FUZZ_CHECK(o == out.size());
  return 0;
}
