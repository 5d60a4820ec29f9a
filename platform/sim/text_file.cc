// Text streams as the DOS C run-time reads them: lines of at most size - 1
// bytes ending after a line feed, every carriage return dropped, Ctrl-Z the
// end of the input, and the position told as the offset in the file as
// stored. Reads go in blocks to the machine's own file or the host's.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/platform.h"
#include "platform/sim/state.h"
#include "platform/text_lines.h"

using sim::detail::state;

enum : size_t { READ_SIZE = 4096 };  // the most one read hands over

struct TextFile {
  int fd;                    // -1 for bytes the machine holds
  bool owns_fd;              // false for the process's standard input
  bool counted;              // a file pick opened: its reads are counted
  const std::string* bytes;  // when fd is -1: redirected input or a file of the machine's
  // The bytes of the last read, copied from the machine's too: the reader
  // may change the buffer's line in hand.
  char* block = nullptr;     // READ_SIZE bytes
  size_t length = 0;         // bytes in block
  size_t next = 0;           // first byte of block not yet taken
  int64_t block_start = 0;   // file offset of block[0]
  bool ended = false;        // end of file or a read error
  bool failed = false;       // a read failed (the machine's read fault)
  bool ctrl_z = false;       // block ends at a Ctrl-Z, after which nothing is read
  long reads_left = -1;      // reads that succeed before the fault; -1 no fault
};

namespace {

TextFile* new_text_file(int fd, bool owns_fd, const std::string* bytes) {
  TextFile* file = new TextFile;
  file->fd = fd;
  file->owns_fd = owns_fd;
  file->counted = false;
  file->bytes = bytes;
  file->block = new char[READ_SIZE];
  return file;
}

// A file pick opened, with the machine's read fault.
TextFile* opened_file(int fd, const std::string* bytes) {
  TextFile* file = new_text_file(fd, fd >= 0, bytes);
  file->counted = true;
  if (state().machine.file_reads_fail) file->reads_left = state().machine.reads_before_failure;
  return file;
}

// Reads the next block; true when a byte is there to be looked at.
bool fill(TextFile* file) {
  if (file->ended) return false;
  file->block_start += (int64_t)file->length;
  file->length = file->next = 0;
  if (file->reads_left == 0) {
    file->ended = file->failed = true;
    return false;
  }
  if (file->reads_left > 0) --file->reads_left;
  if (file->fd < 0) {
    size_t from = (size_t)file->block_start;
    size_t n = file->bytes->size() > from ? file->bytes->size() - from : 0;
    if (n > READ_SIZE) n = READ_SIZE;
    memcpy(file->block, file->bytes->data() + from, n);
    file->length = n;
  } else {
    ssize_t n;
    do {
      n = read(file->fd, file->block, READ_SIZE);
    } while (n < 0 && errno == EINTR);
    file->length = n > 0 ? (size_t)n : 0;
  }
  if (file->counted) ++state().file_reads;
  if (file->length == 0) {
    file->ended = true;
    return false;
  }
  return cut_at_ctrl_z<TextFile, span_before>(file);
}

}  // namespace

TextFile* open_text_file(const char* name) {
  const std::map<std::string, std::string>& own = state().machine.files;
  std::map<std::string, std::string>::const_iterator found = own.find(name);
  if (found != own.end()) return opened_file(-1, &found->second);
  int fd = open(name, O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {  // DOS opens no directory
    close(fd);
    return nullptr;
  }
  return opened_file(fd, nullptr);
}

TextFile* open_stdin_text() {
  const sim::detail::State& s = state();
  TextFile* file;
  if (s.machine.stdin_from_process && !s.stdin_reopened) {
    file = new_text_file(0, false, nullptr);
  } else {
    static const std::string nothing;
    bool redirected = !s.machine.stdin_device && !s.stdin_reopened;
    file = new_text_file(-1, false, redirected ? &s.machine.stdin_bytes : &nothing);
  }
  if (s.machine.stdin_reads_fail && !s.stdin_reopened)
    file->reads_left = s.machine.reads_before_failure;
  return file;
}

namespace {

// The record of lines read has every line of a file pick opened, the
// skipped ones too: the line starting at block[at].
void line_starts(TextFile* file, uint16_t at) {
  if (!file->counted) return;
  sim::detail::State& s = state();
  s.lines_read.push_back({(int32_t)(file->block_start + (int64_t)at), s.blocks.size()});
}

}  // namespace

bool read_text_line(TextFile* file, char* line, uint16_t size) {
  line_starts(file, (uint16_t)file->next);
  return take_text_line<TextFile, fill, line_starts>(file, line, size, false);
}

char* read_title_line(TextFile* file, char* spare, uint16_t size, const char firsts[3]) {
  return take_title_line<TextFile, fill, span_before, line_starts>(file, spare, size, firsts);
}

bool text_file_failed(TextFile* file) { return file->failed; }

int32_t tell_text_file(TextFile* file) {
  if (state().machine.tell_fails) return -1;
  int64_t position = file->block_start + (int64_t)file->next;
  return position > INT32_MAX ? -1 : (int32_t)position;
}

void close_text_file(TextFile* file) {
  if (file == nullptr) return;
  if (file->owns_fd) close(file->fd);
  delete[] file->block;
  delete file;
}
