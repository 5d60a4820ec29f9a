// One line of a text stream, read as the DOS C run-time's text mode does it:
// at most size - 1 bytes ending after a line feed, carriage returns dropped,
// a Ctrl-Z the end of the input (left untaken, so the position points at
// it). Both platforms read through this, so they cannot drift apart.
#pragma once

#include <stdint.h>

// File keeps a block buffer: block[], length (bytes in it), next (first byte
// not yet taken), ctrl_z and failed (a read failed); fill(file) is true when
// block[next] holds a byte to look at. It is called only once the buffer is
// used up, so that a byte costs no call. Returns false, with nothing read, at the end of
// the input and after a failed read: a line cut short by the failure is
// dropped, so no caller acts on half a line.
template <typename File, bool (*fill)(File*)>
bool take_text_line(File* file, char* line, uint16_t size) {
  if (size == 0) return false;
  char* out = line;
  char* const last = line + (size - 1);  // the place of the NUL
  while (out != last && !file->ctrl_z && (file->next < file->length || fill(file))) {
    // The bytes of the buffer are taken through locals: a store into line
    // may alias *file, which would make every byte read its fields again.
    const char* from = file->block + file->next;
    uint16_t count = (uint16_t)(file->length - file->next);
    if (count > (uint16_t)(last - out)) count = (uint16_t)(last - out);
    const char* const end = from + count;
    bool line_ends = false;
    do {
      char c = *from;
      // One comparison for the common byte; the three that matter are below it.
      if ((uint8_t)c <= 0x1A) {
        if (c == 0x1A) {
          file->ctrl_z = true;
          break;
        }
        if (c == '\r') {
          ++from;
          continue;
        }
        if (c == '\n') {
          ++from;
          *out++ = c;
          line_ends = true;
          break;
        }
      }
      ++from;
      *out++ = c;
    } while (from != end);
    file->next = (uint16_t)(from - file->block);
    if (line_ends) break;
  }
  if (file->failed) out = line;
  *out = '\0';
  return out != line;
}
