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

// Divides *value by 10 and returns the remainder, in 16-bit steps (the high
// half, then the low half a byte at a time), so that a 16-bit processor
// needs no 32-bit division.
uint16_t divide_by_ten(uint32_t* value) {
  uint16_t high = (uint16_t)(*value >> 16);
  uint16_t low = (uint16_t)*value;
  uint16_t rest = (uint16_t)(high % 10u * 256u + (low >> 8));
  uint16_t upper = (uint16_t)(rest / 10u);
  rest = (uint16_t)(rest % 10u * 256u + (low & 0xFFu));
  *value = (uint32_t)(high / 10u) << 16 | (uint32_t)(upper << 8 | rest / 10u);
  return (uint16_t)(rest % 10u);
}

void put_unsigned(Sink& sink, uint32_t value) {
  char digits[10];
  int16_t n = 0;
  do {
    digits[n++] = (char)('0' + divide_by_ten(&value));
  } while (value != 0);
  while (n > 0) sink.put(digits[--n]);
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
