// The fuzz targets' shared support. The core's allocations and text files
// are tracked by wrapping the platform functions at link time
// (-Wl,--wrap=...), so the simulated platform stays as it is and every
// block of one input can be freed before the next.
#include "tests/fuzz/support.h"

#include <algorithm>
#include <vector>

#include "base/limits.h"
#include "base/program.h"
#include "base/text.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"

// The platform functions under their C++ names, as the linker sees them.
extern "C" {
void* __real__Z14platform_alloct(uint16_t size);
void* __real__Z22platform_alloc_lastingt(uint16_t size);
void __real__Z13platform_freePv(void* block);
TextFile* __real__Z14open_text_filePKc(const char* name);
void __real__Z15close_text_fileP8TextFile(TextFile* file);
}

namespace {

// What the core holds now, in the order it got it. Kept over inputs, so
// that keeping track allocates nothing once they have grown; the core
// mostly frees what it got last, so a free searches from the back.
std::vector<void*>& blocks() {
  static auto* list = new std::vector<void*>;
  return *list;
}
// Lasting blocks apart: the core must never free one.
std::vector<void*>& lasting_blocks() {
  static auto* list = new std::vector<void*>;
  return *list;
}
std::vector<TextFile*>& files() {
  static auto* list = new std::vector<TextFile*>;
  return *list;
}

// Takes item out of list; false when the list does not hold it.
template <typename T>
bool take_out(std::vector<T>& list, T item) {
  typename std::vector<T>::reverse_iterator at = std::find(list.rbegin(), list.rend(), item);
  if (at == list.rend()) return false;
  list.erase(std::next(at).base());
  return true;
}

}  // namespace

extern "C" {

void* __wrap__Z14platform_alloct(uint16_t size) {
  void* block = __real__Z14platform_alloct(size);
  if (block != nullptr) blocks().push_back(block);
  return block;
}

void* __wrap__Z22platform_alloc_lastingt(uint16_t size) {
  void* block = __real__Z22platform_alloc_lastingt(size);
  if (block != nullptr) lasting_blocks().push_back(block);
  return block;
}

void __wrap__Z13platform_freePv(void* block) {
  // A block the core frees must be one it was given and still holds.
  FUZZ_CHECK(take_out(blocks(), block));
  __real__Z13platform_freePv(block);
}

TextFile* __wrap__Z14open_text_filePKc(const char* name) {
  TextFile* file = __real__Z14open_text_filePKc(name);
  if (file != nullptr) files().push_back(file);
  return file;
}

void __wrap__Z15close_text_fileP8TextFile(TextFile* file) {
  take_out(files(), file);
  __real__Z15close_text_fileP8TextFile(file);
}

}  // extern "C"

namespace fuzz {

void fail(const char* file, int line, const char* what) {
  fprintf(stderr, "FUZZ CHECK FAILED %s:%d: %s\n", file, line, what);
  fflush(stderr);
  abort();
}

void clean_up() {
  // exit_program runs the handlers a run left registered and forgets them.
  sim::run([] { exit_program(0); });
  for (void* block : blocks()) __real__Z13platform_freePv(block);
  blocks().clear();
  for (void* block : lasting_blocks()) __real__Z13platform_freePv(block);
  lasting_blocks().clear();
  for (TextFile* file : files()) __real__Z15close_text_fileP8TextFile(file);
  files().clear();
}

size_t live_blocks() { return blocks().size() + lasting_blocks().size(); }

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

}  // namespace fuzz
