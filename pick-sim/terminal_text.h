// What pick writes, made fit for a Linux terminal in UTF-8: the console
// bytes of the PC-9800 (Shift-JIS text and the console's escape sequences)
// as terminal output, and pick's DOS text streams (Shift-JIS, CR LF) as
// UTF-8 lines. Both take their input a byte or a piece at a time, since a
// Shift-JIS pair or a sequence may come split.
#pragma once

#include <stdint.h>

#include <string>

#include "pick-sim/screen_model.h"

namespace sim {

// Console bytes to terminal bytes:
// - Shift-JIS to UTF-8; after a double-byte character the cursor is put
//   back to the column the PC-9800 would use, so characters that the
//   terminal shows one column wide ("●", Greek, box drawing) do not shift
//   the rest of the line;
// - the cursor address ("\e[r;cH", "\e[r;cf", "\e=" with two bytes) and
//   clearing ("\e[J", "\e[K", "\e*") in the terminal's spelling;
// - "\e[...m" passed on, the PC-9800's own attribute numbers (40 to 47:
//   reverse in a colour, 16 to 23: a colour) given as the terminal knows
//   them;
// - "\e[>5h" and "\e[>5l" (hide and show the cursor) as "\e[?25l" and
//   "\e[?25h"; every other sequence, such as the function-key line's
//   "\e[>1h" or "\e[1v", and control bytes other than CR, LF, BS, TAB and
//   BEL are dropped.
class ConsoleToTerminal {
 public:
  // The terminal bytes for one more console byte (often none yet).
  std::string put(uint8_t byte);

  // The terminal bytes for what is still held: a lead byte with no second
  // byte shows as a replacement character; an unfinished sequence is dropped.
  std::string finish();

 private:
  std::string character(const std::string& bytes);
  std::string sequence(uint8_t final_byte);
  std::string attributes(const std::string& parameters);

  std::string held_;   // a lead byte, or an escape sequence so far
  ScreenModel model_;  // where the PC-9800's cursor stands
};

// pick's standard output or standard error text (Shift-JIS, "\r\n" or "\n"
// line ends) as UTF-8 with "\n" line ends. A pair split between two pieces
// is joined.
class DosTextToUtf8 {
 public:
  std::string put(const std::string& bytes);
  std::string finish();  // a lead byte still held shows as a replacement

 private:
  std::string lead_;  // a lead byte waiting for its second byte
  bool after_cr_ = false;  // a CR was held back: dropped if "\n" follows
};

}  // namespace sim
