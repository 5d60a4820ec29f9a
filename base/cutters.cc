// The text cutters shared by the scanner, the run and the option letters.
#include "base/cutters.h"

#include "base/text.h"

char* skip_blanks(char* text) {
  while (is_blank((uint8_t)*text)) ++text;
  return text;
}

void cut_at_line_feed(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\n') {
      *text = '\0';
      return;
    }
  }
}

int16_t cut_to_width(char* text, int16_t limit) {
  int16_t i = 0;
  while (i < limit) {
    uint8_t b = (uint8_t)text[i];
    if (b == '\0') break;
    if (b == '\t') {
      text[i++] = ' ';
    } else if (is_lead_byte(b)) {
      if (i + 1 >= limit || !is_second_byte((uint8_t)text[i + 1])) break;
      i += 2;
    } else if (b < 0x20 || b == 0x7F) {
      break;
    } else {
      ++i;
    }
  }
  text[i] = '\0';
  return i;
}
