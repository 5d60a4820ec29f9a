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
// first one equal to value (count when none is), and copy(destination,
// source, count) copies: one string instruction each on DOS, so that a byte
// costs a few of those instructions' steps and no loop of its own.
#pragma once

#include <stdint.h>

// Ends the block just read at its first Ctrl-Z, since nothing after one is
// ever read; fill returns this: true when a byte is left to look at.
template <typename File, uint16_t (*find)(const char*, uint16_t, uint8_t)>
bool cut_at_ctrl_z(File* file) {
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

// Passes the rest of the line in hand, its line feed with it; false at the
// end of the input.
template <typename File, bool (*fill)(File*), uint16_t (*find)(const char*, uint16_t, uint8_t)>
bool pass_line(File* file) {
  for (;;) {
    uint16_t rest = (uint16_t)(file->length - file->next);
    uint16_t before = find(file->block + file->next, rest, '\n');
    if (before != rest) {
      file->next = (uint16_t)(file->next + before + 1);
      return true;
    }
    file->next = file->length;
    if (!next_text_block<File, fill>(file)) return false;
  }
}

// Reads one line; whole: the rest of a line longer than size - 1 bytes is
// passed over, so that it is no line of its own. Returns false, with
// nothing read, at the end of the input and after a failed read: a line
// cut short by the failure is dropped, so no caller acts on half a line.
template <typename File, bool (*fill)(File*), uint16_t (*find)(const char*, uint16_t, uint8_t),
          void (*copy)(char*, const char*, uint16_t)>
bool take_text_line(File* file, char* line, uint16_t size, bool whole) {
  if (size == 0) return false;
  char* out = line;
  char* const last = line + (size - 1);  // the place of the NUL
  bool line_ends = false;
  while (out != last && (file->next != file->length || next_text_block<File, fill>(file))) {
    // The bytes of the buffer are taken through locals: a store into line
    // may alias *file, which would make every use read its fields again.
    const char* from = file->block + file->next;
    uint16_t count = (uint16_t)(file->length - file->next);
    if (count > (uint16_t)(last - out)) count = (uint16_t)(last - out);
    uint16_t take = find(from, count, '\n');
    line_ends = take < count;
    file->next = (uint16_t)(file->next + take + line_ends);
    // What lies between carriage returns is kept; they are dropped. In the
    // usual line one copy takes all before its last CR.
    while (take != 0) {
      uint16_t kept = find(from, take, '\r');
      copy(out, from, kept);
      out += kept;
      if (kept == take) break;
      from += kept + 1;
      take = (uint16_t)(take - kept - 1);
    }
    if (line_ends) {
      *out++ = '\n';
      break;
    }
  }
  if (file->failed) out = line;
  *out = '\0';
  bool read = out != line;
  if (whole && read && !line_ends) pass_line<File, fill, find>(file);
  return read;
}

// Skips whole lines that no reader of the three bytes of firsts wants (a
// byte may stand twice): lines whose first byte, after blanks (space, tab)
// and carriage returns, is none of them. Stops at the start of the first
// other line, where take_text_line reads on, or at the end of the input; a
// line whose first byte lies beyond the block in hand is left to
// take_text_line too, so that every line it reads starts where the line
// does. line_starts(file, at) is called for every line skipped, with the
// place in the block where it starts.
template <typename File, bool (*fill)(File*), uint16_t (*find)(const char*, uint16_t, uint8_t),
          void (*line_starts)(File*, uint16_t)>
void skip_lines(File* file, const char* firsts) {
  // Through locals, as take_text_line: next is stored once, at the end.
  const char* p = file->block + file->next;
  const char* const end = file->block + file->length;
  for (;;) {
    const char* start = p;
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
    if (p == end || *p == firsts[0] || *p == firsts[1] || *p == firsts[2]) {
      p = start;
      break;
    }
    line_starts(file, (uint16_t)(start - file->block));
    uint16_t rest = (uint16_t)(end - p);
    uint16_t before = find(p, rest, '\n');
    if (before == rest) {
      // The line goes on in the next block, where it is passed over; the
      // line after it is left to take_text_line.
      file->next = file->length;
      pass_line<File, fill, find>(file);
      return;
    }
    p += before + 1;
  }
  file->next = (uint16_t)(p - file->block);
}
