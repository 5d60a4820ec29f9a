// Program names, exit handlers, fatal and must_alloc.
#include "base/program.h"

#include "base/format.h"
#include "base/settings.h"
#include "base/text.h"
#include "platform/platform.h"

char program_name[NAME_SIZE];
char program_key[NAME_SIZE];

namespace {

// The run registers three handlers (break state, screen, ROLL keys); room for
// one more.
enum { MAX_EXIT_HANDLERS = 4 };
void (*exit_handlers[MAX_EXIT_HANDLERS])();
int16_t exit_handler_count;

}  // namespace

void derive_program_names(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    uint8_t b = (uint8_t)*p;
    if (is_lead_byte(b) && p[1] != '\0') {
      ++p;
    } else if (b == '\\' || b == '/' || b == ':') {
      base = p + 1;
    }
  }
  uint16_t n = 0;
  for (const char* p = base; *p != '\0' && *p != '.' && n < NAME_SIZE - 1;) {
    uint8_t b = (uint8_t)*p;
    if (is_lead_byte(b) && p[1] != '\0') {
      if (n + 2 > NAME_SIZE - 1) break;  // never keep half a pair
      program_name[n] = program_key[n] = p[0];
      program_name[n + 1] = program_key[n + 1] = p[1];
      n += 2;
      p += 2;
      continue;
    }
    program_name[n] = (char)lower_ascii(b);
    program_key[n] = (char)upper_ascii(b);
    ++n;
    ++p;
  }
  program_name[n] = program_key[n] = '\0';
}

void at_exit(void (*handler)()) {
  if (exit_handler_count < MAX_EXIT_HANDLERS)
    exit_handlers[exit_handler_count++] = handler;
}

void exit_program(uint8_t code) {
  // A handler that ends the run itself must not run the others twice.
  while (exit_handler_count > 0) exit_handlers[--exit_handler_count]();
  platform_exit(code);
}

void fatal(const char* message, int16_t code) {
  if (settings.messages_on) print_to(STDERR_HANDLE, "%s: %s\n", program_name, message);
  exit_program((uint8_t)code);
}

void fatal_always(const char* format, const char* detail, uint8_t code) {
  print_to(STDERR_HANDLE, format, program_name, detail);
  exit_program(code);
}

void unreadable(const char* name) { fatal_always("%s: can't read %s\n", name, 253); }

namespace {

void* given(void* block) {
  if (block == nullptr) fatal("out of memory", 254);
  return block;
}

}  // namespace

void* must_alloc(uint16_t size) { return given(platform_alloc(size)); }

void release(void* block) { platform_free(block); }

void* must_alloc_lasting(uint16_t size) { return given(platform_alloc_lasting(size)); }

char* copy_text(const char* text) {
  uint16_t n = text_length(text);
  char* copy = (char*)must_alloc((uint16_t)(n + 1));
  copy_bytes(copy, text, (uint16_t)(n + 1));
  return copy;
}

char* copy_lasting(const char* text, uint16_t length) {
  char* copy = (char*)must_alloc_lasting((uint16_t)(length + 1));
  copy_bytes(copy, text, length);
  copy[length] = '\0';
  return copy;
}
