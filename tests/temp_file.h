// A batch file in /tmp for one test: written whole, rewritten at will,
// removed when the test is done.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

class TempFile {
 public:
  explicit TempFile(const std::string& text) {
    int fd = mkstemp(path_);
    if (fd >= 0) close(fd);
    write_text(text);
  }
  ~TempFile() { unlink(path_); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const char* path() const { return path_; }

  // Replaces the whole file with text; false when it could not be written.
  bool write_text(const std::string& text) {
    int fd = open(path_, O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    bool done = ::write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    return done;
  }

 private:
  char path_[24] = "/tmp/pick-test-XXXXXX";
};
