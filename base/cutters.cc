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
  uint8_t* p = (uint8_t*)text;
  int16_t room = limit;  // bytes that may still be kept
  while (room > 0) {
    // A run of printable ASCII, most of a title, at one comparison a byte;
    // the NUL ends it at the latest.
    uint8_t* run = p;
    uint8_t c;
    do {
      c = *run++;
    } while ((uint8_t)(c - 0x20) < 0x5F);
    --run;
    uint16_t n = (uint16_t)(run - p);
    if (n >= (uint16_t)room) {
      p += room;
      break;
    }
    room = (int16_t)(room - n);
    p = run;
    uint8_t b = *p;
    if (b == '\t') {
      *p++ = ' ';
      --room;
    } else if (is_lead_byte(b)) {
      if (room < 2 || !is_second_byte(p[1])) break;
      p += 2;
      room = (int16_t)(room - 2);
    } else if (b < 0x20 || b == 0x7F) {
      break;
    } else {
      ++p;
      --room;
    }
  }
  *p = '\0';
  return (int16_t)(p - (uint8_t*)text);
}
