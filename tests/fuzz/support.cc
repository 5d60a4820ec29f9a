// The fuzz targets' shared support. The core's allocations and text files
// are tracked by wrapping the platform functions at link time
// (-Wl,--wrap=...), so the simulated platform stays as it is and every
// block of one input can be freed before the next.
#include "tests/fuzz/support.h"

#include <unordered_set>

#include "base/limits.h"
#include "base/program.h"
#include "base/text.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "tests/exit_trap.h"

// The platform functions under their C++ names, as the linker sees them.
extern "C" {
void* __real__Z14platform_alloct(uint16_t size);
void __real__Z13platform_freePv(void* block);
TextFile* __real__Z14open_text_filePKc(const char* name);
void __real__Z15close_text_fileP8TextFile(TextFile* file);
}

namespace {

std::unordered_set<void*>& blocks() {
  static auto* set = new std::unordered_set<void*>;
  return *set;
}
std::unordered_set<TextFile*>& files() {
  static auto* set = new std::unordered_set<TextFile*>;
  return *set;
}

}  // namespace

extern "C" {

void* __wrap__Z14platform_alloct(uint16_t size) {
  void* block = __real__Z14platform_alloct(size);
  if (block != nullptr) blocks().insert(block);
  return block;
}

void __wrap__Z13platform_freePv(void* block) {
  // A block the core frees must be one it was given and still holds.
  FUZZ_CHECK(blocks().erase(block) == 1);
  __real__Z13platform_freePv(block);
}

TextFile* __wrap__Z14open_text_filePKc(const char* name) {
  TextFile* file = __real__Z14open_text_filePKc(name);
  if (file != nullptr) files().insert(file);
  return file;
}

void __wrap__Z15close_text_fileP8TextFile(TextFile* file) {
  files().erase(file);
  __real__Z15close_text_fileP8TextFile(file);
}

}  // extern "C"

namespace fuzz {

void fail(const char* file, int line, const char* what) {
  fprintf(stderr, "FUZZ CHECK FAILED %s:%d: %s\n", file, line, what);
  fflush(stderr);
  abort();
}

int run_trapped(const std::function<void()>& body) { return exit_trap::run(body); }

void clean_up() {
  // exit_program runs the handlers a run left registered and forgets them.
  exit_trap::run([] { exit_program(0); });
  for (void* block : blocks()) __real__Z13platform_freePv(block);
  blocks().clear();
  for (TextFile* file : files()) __real__Z15close_text_fileP8TextFile(file);
  files().clear();
}

size_t live_blocks() { return blocks().size(); }

std::string stderr_without_versions() {
  const std::string version = std::string(program_name) + ".exe Version 1.3\r\n";
  std::string err = sim::stderr_bytes();
  for (size_t at; (at = err.find(version)) != std::string::npos;) err.erase(at, version.size());
  return err;
}

std::string as_written(const std::string& message) {
  std::string cut = message;
  if (cut.size() > MESSAGE_SIZE - 1) {
    cut.resize(MESSAGE_SIZE - 1);
    if (message.back() == '\n') cut.back() = '\n';
  }
  std::string out;
  for (char c : cut) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string as_formatted(const std::string& stream_bytes) {
  std::string out;
  for (size_t i = 0; i < stream_bytes.size(); ++i) {
    if (stream_bytes[i] == '\r' && i + 1 < stream_bytes.size() && stream_bytes[i + 1] == '\n')
      continue;
    out += stream_bytes[i];
  }
  return out;
}

bool clean_text(const char* text) {
  for (const uint8_t* p = (const uint8_t*)text; *p != 0; ++p) {
    if (*p < 0x20 || *p == 0x7F) return false;
    if (is_lead_byte(*p)) {
      if (!is_second_byte(p[1])) return false;
      ++p;
    }
  }
  return true;
}

std::string model_cut(const std::string& text, int limit) {
  std::string out;
  for (size_t i = 0; (int)i < limit && i < text.size();) {
    uint8_t b = (uint8_t)text[i];
    if (b == '\t') {
      out += ' ';
      ++i;
    } else if (is_lead_byte(b)) {
      if ((int)i + 1 >= limit || i + 1 >= text.size() || !is_second_byte((uint8_t)text[i + 1]))
        break;
      out += text.substr(i, 2);
      i += 2;
    } else if (b < 0x20 || b == 0x7F) {
      break;
    } else {
      out += (char)b;
      ++i;
    }
  }
  return out;
}

}  // namespace fuzz
