// Option sources and word splitting.
#include "options/options.h"

#include "base/format.h"
#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"
#include "options/getopt.h"
#include "options/letter_table.h"
#include "options/letters.h"
#include "platform/platform.h"

const char SOURCE_ENVIRONMENT[] = "environment strings";
const char SOURCE_COMMAND_LINE[] = "command line";
const char SOURCE_BATCH_FILE[] = "batch file";

namespace {

// The letter of the option error for a word that is no option or whose
// letter refused it: on the console it takes back the message's "-", so
// the whole word stands where the letter would.
const uint8_t BACKSPACE = 0x08;

}  // namespace

int16_t split_words(char* text, char* word0, char** words) {
  int16_t n = 1;
  uint8_t quote = 0;  // the open quote character, 0 when none
  words[0] = word0;
  char* in = text;
  while (*in != '\0' && n < MAX_WORD_COUNT) {
    if (quote == 0 && is_blank((uint8_t)*in)) {
      ++in;
      continue;
    }
    // Words are written over the text itself: the output never runs ahead
    // of the input, since every rule consumes at least what it writes.
    char* out = in;
    words[n++] = out;
    bool has_byte = false;
    for (;;) {
      uint8_t b = (uint8_t)*in;
      if (b == '\0') break;
      if (is_lead_byte(b)) {
        *out++ = *in++;
        has_byte = true;
        if (*in == '\0') break;
        if (is_blank((uint8_t)*in)) {
          ++in;
          break;
        }
        *out++ = *in++;
        continue;
      }
      if (b == '\\') {
        uint8_t next = (uint8_t)in[1];
        if (next == '"' || next == '\'') {
          *out++ = (char)next;
          in += 2;
        } else {
          *out++ = *in++;
        }
        has_byte = true;
        continue;
      }
      if (quote != 0) {
        ++in;
        if (b == quote) {
          quote = 0;
          break;
        }
        *out++ = (char)b;
        has_byte = true;
        continue;
      }
      if (b == '"' || b == '\'') {
        ++in;
        quote = b;
        if (!has_byte) continue;
        break;
      }
      if (is_blank(b)) {
        ++in;
        break;
      }
      *out++ = *in++;
      has_byte = true;
    }
    // Every rule consumes at least what it writes, and a word that ends
    // before the text does has consumed its last byte, so the NUL never
    // lands on a byte still to be read.
    *out = '\0';
  }
  words[n] = nullptr;
  return n;
}

int16_t parse_options(int16_t count, char** words, const char* source_name) {
  getopt_reset();
  for (;;) {
    int16_t c = getopt_next(count, words, option_letters());
    if (c == -1) return option_index;
    if (c == '?' || !apply_option((uint8_t)c, option_argument, source_name)) {
      const char* word = option_index < count && words[option_index] != nullptr
                             ? words[option_index]
                             : words[option_index - 1];
      option_error(source_name, BACKSPACE, word);
    }
  }
}

void options_from_environment() {
  const char* value = find_environment(program_key);
  if (value == nullptr) return;
  // The text and the words are the parse's own; options keep copies.
  char* text = copy_text(value);
  char** words = (char**)must_alloc(WORD_SLOTS * sizeof(char*));
  int16_t count = split_words(text, program_key, words);
  parse_options(count, words, SOURCE_ENVIRONMENT);
  release(words);
  release(text);
}
