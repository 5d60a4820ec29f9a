// Lines of a text stream, read as the DOS C run-time's text mode does it:
// at most size - 1 bytes ending after a line feed, carriage returns dropped,
// a Ctrl-Z the end of the input (left untaken, so the position points at
// it). Both platforms read through this, so they cannot drift apart.
//
// File keeps a block buffer: block[], length (bytes in it), next (first byte
// not yet taken), ctrl_z (the buffer ends at a Ctrl-Z: nothing after it is
// read) and failed (a read failed); fill(file) reads the next block, cuts it
// with cut_at_ctrl_z, and is true when block[next] holds a byte to look at.
// It is called only once the buffer is used up, and never after a Ctrl-Z.
// find(bytes, count, value) is how many of the count bytes come before the
// first one equal to value (count when none is): one string instruction on
// DOS, so that a byte searched costs one of its steps and no loop of its
// own.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Ends the block just read at its first Ctrl-Z, since nothing after one is
// ever read; fill returns this: true when a byte is left to look at.
template <typename File, uint16_t (*find)(const char*, uint16_t, uint8_t)>
inline bool cut_at_ctrl_z(File* file) {
  uint16_t before = find(file->block, (uint16_t)file->length, 0x1A);
  if (before != file->length) {
    file->length = before;
    file->ctrl_z = true;
  }
  return before != 0;
}

// The next block, when there is one to read.
template <typename File, bool (*fill)(File*)>
bool next_text_block(File* file) {
  return !file->ctrl_z && fill(file);
}

// Reads one line into line; whole: the rest of a line longer than size - 1
// bytes is passed over, so that it is no line of its own, and line_starts
// (file, at) is told where that rest starts. Returns false,
// with nothing read, at the end of the input and after a failed read: a
// line cut short by the failure is dropped, so no caller acts on half a
// line. A byte at a time: this reads the names of standard input, and the
// few title lines that cross the end of a block.
template <typename File, bool (*fill)(File*), void (*line_starts)(File*, uint16_t)>
bool take_text_line(File* file, char* line, uint16_t size, bool whole) {
  if (size == 0) return false;
  char* out = line;
  char* const last = line + (size - 1);  // the place of the NUL
  bool in_rest = false;
  while ((out != last || whole) &&
         (file->next != file->length || next_text_block<File, fill>(file))) {
    // Once the line is full, the rest of a whole line is passed over.
    if (out == last && !in_rest) {
      in_rest = true;
      line_starts(file, (uint16_t)file->next);
    }
    char c = file->block[file->next++];
    if (c == '\r') continue;
    if (out != last) *out++ = c;
    if (c == '\n') break;
  }
  // A full line is whole even when passing its rest failed: the failure
  // shows at the next read.
  if (file->failed && out != last) out = line;
  *out = '\0';
  return out != line;
}

// The next line that a reader of the three bytes of firsts wants (a byte
// may stand twice; null wants every line), read whole. Lines whose first
// byte, after blanks (space, tab) and carriage returns, is none of them are
// skipped, nothing of them copied. The line comes in place in the buffer,
// its line feed (or the carriage return before it) overwritten by its NUL,
// when it lies there whole with no other carriage return and no more than
// size - 1 bytes; otherwise take_text_line reads it into spare (a line that
// is not in the buffer whole is never skipped). line_starts
// (file, at) is called where every line skipped or read starts, at = its
// place in the block. Null at the end of the input and after a failed read.
template <typename File, bool (*fill)(File*), uint16_t (*find)(const char*, uint16_t, uint8_t),
          void (*line_starts)(File*, uint16_t)>
char* take_title_line(File* file, char* spare, uint16_t size, const char* firsts) {
  // A used up buffer is filled first, so that its first line is looked at
  // in it too.
  if (file->next == file->length && !next_text_block<File, fill>(file)) return NULL;
  // Through locals, as take_text_line: next is stored once, at the end.
  char* p = file->block + file->next;
  char* const end = file->block + file->length;
  for (;;) {
    char* const start = p;
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
    uint16_t rest = (uint16_t)(end - p);
    uint16_t before = find(p, rest, '\n');
    line_starts(file, (uint16_t)(start - file->block));
    // A line that does not lie in the block whole is left to
    // take_text_line, so that every line read starts where the line does.
    if (before == rest) {
      p = start;
      break;
    }
    char* const line_feed = p + before;
    if (firsts == NULL || *p == firsts[0] || *p == firsts[1] || *p == firsts[2]) {
      char* stop = line_feed;
      if (stop != start && stop[-1] == '\r') --stop;
      uint16_t body = (uint16_t)(stop - start);
      if (body < size && find(start, body, '\r') == body) {
        *stop = '\0';
        file->next = (uint16_t)(line_feed + 1 - file->block);
        return start;
      }
      p = start;
      break;
    }
    p = line_feed + 1;
  }
  file->next = (uint16_t)(p - file->block);
  return take_text_line<File, fill, line_starts>(file, spare, size, true) ? spare : NULL;
}
