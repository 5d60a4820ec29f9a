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

// Writes value in decimal at out, a '-' first when it is negative; returns
// the place after the last digit. The 32-bit steps are taken only while the
// high half is not zero: a number of the screen takes 16-bit ones.
char* put_decimal(char* out, int32_t value) {
  uint32_t magnitude = (uint32_t)value;
  if (value < 0) {
    *out++ = '-';
    magnitude = (uint32_t)0 - magnitude;
  }
  char digits[10];
  char* d = digits + sizeof digits;
  while ((uint16_t)(magnitude >> 16) != 0) *--d = (char)('0' + divide_by_ten(&magnitude));
  uint16_t low = (uint16_t)magnitude;
  do {
    *--d = (char)('0' + low % 10u);
    low = (uint16_t)(low / 10u);
  } while (low != 0);
  while (d != digits + sizeof digits) *out++ = *d++;
  return out;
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
      case 'l':
        if (p[1] != 'd') {
          sink.put(*p);
          break;
        }
        // "%ld" goes on as "%d" does.
        // fall through
      case 'd': {
        int32_t v = *p == 'l' ? va_arg(values, int32_t) : (int32_t)va_arg(values, int);
        if (*p == 'l') ++p;
        char number[11];
        for (char* n = number, *end = put_decimal(number, v); n != end; ++n) sink.put(*n);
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

uint16_t format_cursor_address(char* out, int32_t row, int32_t column) {
  char* p = out;
  *p++ = '\x1b';
  *p++ = '[';
  p = put_decimal(p, row);
  *p++ = ';';
  p = put_decimal(p, column);
  *p++ = 'H';
  *p = '\0';
  return (uint16_t)(p - out);
}
