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
template <typename File, typename Fill>
bool take_text_line(File* file, char* line, uint16_t size, Fill fill) {
  if (size == 0) return false;
  uint16_t n = 0;
  while (n + 1 < size && !file->ctrl_z && (file->next < file->length || fill(file))) {
    char c = file->block[file->next];
    if (c == 0x1A) {
      file->ctrl_z = true;
      break;
    }
    ++file->next;
    if (c == '\r') continue;
    line[n++] = c;
    if (c == '\n') break;
  }
  if (file->failed) n = 0;
  line[n] = '\0';
  return n > 0;
}
