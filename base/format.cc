// The core's bounded formatter and the stream writer built on it.
#include "base/format.h"

#include "base/limits.h"
#include "base/text.h"
#include "platform/platform.h"

namespace {

struct Sink {
  char* out;
  uint16_t size;
  uint16_t length;
  void put(char c);
};

void Sink::put(char c) {
  if (length + 1 < size) out[length++] = c;
}

// The powers of ten that a 32-bit number has digits for, highest first.
const uint32_t POWERS_OF_TEN[] = {1000000000u, 100000000u, 10000000u, 1000000u, 100000u,
                                  10000u,      1000u,      100u,      10u,      1u};

// Writes value in decimal: each digit counted out by subtracting its power
// of ten, so that a 16-bit processor needs no 32-bit division.
void put_unsigned(Sink& sink, uint32_t value) {
  bool started = false;
  for (const uint32_t* power = POWERS_OF_TEN; power != POWERS_OF_TEN + 10; ++power) {
    char digit = '0';
    while (value >= *power) {
      value -= *power;
      ++digit;
    }
    // The last digit stands even when it is the only one, a 0.
    if (digit != '0' || started || *power == 1) {
      sink.put(digit);
      started = true;
    }
  }
}

}  // namespace

uint16_t vformat_text(char* out, uint16_t size, const char* format,
                      va_list values) {
  Sink sink = {out, size, 0};
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      sink.put(*p);
      continue;
    }
    switch (*++p) {
      case 's':
        for (const char* s = va_arg(values, const char*); *s != '\0'; ++s)
          sink.put(*s);
        break;
      case 'l': {
        if (p[1] != 'd') {
          sink.put(*p);
          break;
        }
        ++p;
        int32_t v = va_arg(values, int32_t);
        if (v < 0) {
          sink.put('-');
          put_unsigned(sink, (uint32_t)0 - (uint32_t)v);
        } else {
          put_unsigned(sink, (uint32_t)v);
        }
        break;
      }
      case 'c':
        sink.put((char)va_arg(values, int));
        break;
      case '\0':
        --p;  // a lone '%' at the end is dropped
        break;
      default:
        sink.put(*p);
        break;
    }
  }
  if (size > 0) out[sink.length] = '\0';
  return sink.length;
}

uint16_t format_text(char* out, uint16_t size, const char* format, ...) {
  va_list values;
  va_start(values, format);
  uint16_t n = vformat_text(out, size, format, values);
  va_end(values);
  return n;
}

void print_to(uint8_t handle, const char* format, ...) {
  char line[MESSAGE_SIZE];
  va_list values;
  va_start(values, format);
  uint16_t n = vformat_text(line, sizeof line, format, values);
  va_end(values);
  // A message cut at the buffer's end (a very long option word can make
  // one) still ends its line.
  if (n == sizeof line - 1 && format[text_length(format) - 1] == '\n') line[n - 1] = '\n';
  write_stream(handle, line, n);
}
