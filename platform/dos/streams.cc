// Standard streams and text reading of both DOS builds, as the DOS C
// run-time's text streams behave: output turns "\n" into "\r\n"; input is
// read a whole buffer per DOS call, carriage returns are dropped from the
// text but counted in the position, and a Ctrl-Z ends the input.
#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "platform/text_lines.h"

namespace {

const uint16_t STDIN = 0;
const uint16_t OUTPUT_CHUNK = 128;  // bytes gathered per write call
const uint16_t READ_BLOCK = 512;    // bytes asked for per read call
const int16_t FILE_SLOTS = 2;           // standard input and the batch file

}  // namespace

struct TextFile {
  bool in_use;
  bool owns_handle;    // false for standard input, which stays open
  uint16_t handle;
  uint16_t length;     // bytes in block
  uint16_t next;       // first byte of block not yet taken
  int32_t block_start; // file offset of block[0]
  bool ended;          // end of file or a read error
  bool failed;         // a read error (DOS said so with the carry flag)
  bool ctrl_z;         // block ends at a Ctrl-Z, after which nothing is read
  char block[READ_BLOCK];
};

namespace {

TextFile files[FILE_SLOTS];

TextFile* new_text_file(uint16_t handle, bool owns_handle) {
  for (int16_t i = 0; i < FILE_SLOTS; ++i) {
    TextFile& file = files[i];
    if (file.in_use) continue;
    file.in_use = true;
    file.owns_handle = owns_handle;
    file.handle = handle;
    // One store each: chained stores read every bool back.
    file.length = 0;
    file.next = 0;
    file.block_start = 0;
    file.ended = false;
    file.ctrl_z = false;
    file.failed = false;
    return &file;
  }
  return NULL;
}

// Reads the next block; true when a byte is there to be looked at. Called
// only once the buffer is used up (take_text_line looks first), and never
// after a Ctrl-Z.
bool fill(TextFile* file) {
  if (file->ended) return false;
  file->block_start += file->length;
  file->length = file->next = 0;
  int32_t n = dos::read_handle(file->handle, file->block, READ_BLOCK);
  if (n <= 0) {
    file->ended = true;
    file->failed = n < 0;
    return false;
  }
  file->length = (uint16_t)n;
  return cut_at_ctrl_z<TextFile, dos::near_bytes_before>(file);
}

// Where lines start is only the simulated machine's record; DOS keeps none.
inline void line_starts(TextFile*, uint16_t) {}

}  // namespace

void write_stream(uint8_t handle, const char* bytes, uint16_t length) {
  char chunk[OUTPUT_CHUNK];
  uint16_t used = 0;
  for (uint16_t i = 0; i < length; ++i) {
    if (used + 2 > OUTPUT_CHUNK) {
      dos::write_handle(handle, chunk, used);
      used = 0;
    }
    if (bytes[i] == '\n') chunk[used++] = '\r';
    chunk[used++] = bytes[i];
  }
  if (used > 0) dos::write_handle(handle, chunk, used);
}

bool stdin_is_device() {
  int32_t info = dos::device_information(STDIN);
  // A handle DOS knows nothing about cannot be read as a file either.
  return info < 0 || (info & 0x80) != 0;
}

bool reopen_stdin_on_console() {
  int16_t console = dos::open_handle("CON", 0);
  if (console < 0) return false;
  bool done = dos::force_duplicate((uint16_t)console, STDIN);
  dos::close_handle((uint16_t)console);
  return done;
}

TextFile* open_text_file(const char* name) {
  int16_t handle = dos::open_handle(name, 0);
  if (handle < 0) return NULL;
  TextFile* file = new_text_file((uint16_t)handle, true);
  if (file == NULL) dos::close_handle((uint16_t)handle);
  return file;
}

TextFile* open_stdin_text() { return new_text_file(STDIN, false); }

bool read_text_line(TextFile* file, char* line, uint16_t size) {
  return take_text_line<TextFile, fill, line_starts>(file, line, size, false);
}

char* read_title_line(TextFile* file, char* spare, uint16_t size, const char firsts[3]) {
  return take_title_line<TextFile, fill, dos::near_bytes_before, line_starts>(file, spare, size,
                                                                              firsts);
}

bool text_file_failed(TextFile* file) { return file != nullptr && file->failed; }

int32_t tell_text_file(TextFile* file) {
  if (file == nullptr) return -1;
  return file->block_start + file->next;
}

void close_text_file(TextFile* file) {
  if (file == nullptr) return;
  if (file->owns_handle) dos::close_handle(file->handle);
  file->in_use = false;
}
