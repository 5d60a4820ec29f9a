// Batch files written on a modern computer, made into DOS text: UTF-8 to
// Shift-JIS and every line end to CR LF (pick-sim --to-dos), and the tests
// of the check that tell what a file is.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace sim {

// True when bytes is UTF-8 with at least one character beyond ASCII, or
// begins with UTF-8's byte order mark: Shift-JIS text almost never is.
bool looks_like_utf8(const std::string& bytes);

// The length of the UTF-8 character at bytes[i], with its code point; 0
// for bytes that are no UTF-8 there (also overlong forms and surrogates).
size_t utf8_char(const std::string& bytes, size_t i, uint32_t* code_point);

// The Shift-JIS code of a code point (one byte below 100h), or 0 for none.
uint16_t sjis_code(uint32_t code_point);

// Where a conversion stopped: the line and the character of it (both from
// 1) and what that character is.
struct DosTextFault {
  long line = 0;
  long column = 0;
  uint32_t code_point = 0;  // 0 for bytes that are no UTF-8
  std::string character;    // its UTF-8 bytes
};

// What a conversion changed, for the author to see.
struct DosTextChanges {
  bool from_utf8 = false;        // UTF-8 made Shift-JIS
  bool byte_order_mark = false;  // UTF-8's byte order mark dropped
  long lf_alone = 0;             // line ends of LF alone made CR LF
  long cr_alone = 0;             // line ends of CR alone made CR LF
  bool last_line_end = false;    // a CR LF put after the last line
};

// The file as DOS text: UTF-8 (as looks_like_utf8 finds it) converted to
// Shift-JIS without its byte order mark, other bytes kept; then LF, CR and
// a last line without an end all ending in CR LF. False at a character with
// no Shift-JIS form, with fault set. Fills changes when it is given.
bool to_dos_text(const std::string& bytes, std::string* dos, DosTextFault* fault,
                 DosTextChanges* changes = nullptr);

}  // namespace sim
