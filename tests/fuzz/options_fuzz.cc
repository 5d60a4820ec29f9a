// Fuzz target: word splitting and option parsing from each of the three
// sources (environment, command line, the batch file's option line).
//
// Input: one byte choosing the source, then the option text. Every split
// must give at most 255 words with word 0, each inside the text and after
// the one before, and an end mark after the last. A fourth choice builds a
// text from words written by the splitting rules (bare or quoted, with
// their escapes) and requires exactly those words back. The parse must either return with settings that the
// option table allows, or end through the option error (exit code 1, caught
// at the platform seam) with its message when messages are on.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/cutters.h"
#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"
#include "options/options.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "tests/fuzz/support.h"

namespace {

// A text built from words chosen here, each written by the splitting rules
// (bare, or inside single or double quotes, with their escapes), and the
// words that it must split into.
struct Written {
  std::string text;
  std::vector<std::string> words;
};

uint8_t any_lead(uint8_t k) { return k % 2 ? (uint8_t)(0x81 + k % 31) : (uint8_t)(0xE0 + k % 29); }
bool blank(uint8_t b) { return b == ' ' || b == '\t'; }
bool quote(uint8_t b) { return b == '"' || b == '\''; }

Written write_words(fuzz::Input& in) {
  Written w;
  if (in.byte() % 2) w.text += " \t"[in.byte() % 2];
  bool glued = false;  // the next word may follow without a blank
  while (!in.empty()) {
    uint8_t how = in.byte() % 3;  // bare, '...', "..."
    char q = how == 1 ? '\'' : '"';
    bool quoted = how != 0;
    if (!quoted && glued) {
      w.text += ' ';
    }
    std::string text, word;
    std::vector<std::string> parts;  // words ended inside this quote
    int units = in.byte() % 8 + (quoted ? 0 : 1);
    bool lone_end = false;  // the word ends in a lone lead byte or backslash
    bool after_backslash = false;
    for (int u = 0; u < units; ++u) {
      uint8_t k = in.byte();
      uint8_t b = (uint8_t)(1 + in.byte() % 0x80);
      bool last = u + 1 == units;
      bool backslash_before = after_backslash;
      size_t before = text.size();
      switch (k % 6) {
        case 0:
        case 1:
          // An ordinary byte; inside quotes blanks and the other quote too.
          if (b == '\\' || b == (uint8_t)q || (!quoted && (blank(b) || quote(b))) ||
              (backslash_before && quote(b)))
            b = 'w';
          text += (char)b;
          word += (char)b;
          break;
        case 2: {
          // A pair: its second byte is any byte but NUL and the blanks.
          uint8_t second = blank(b) ? (uint8_t)'\\' : b;
          if (in.byte() % 2) second = (uint8_t)(0x80 + in.byte() % 0x7F);
          if (second == 0) second = '\'';
          text += (char)any_lead(k);
          text += (char)second;
          word += (char)any_lead(k);
          word += (char)second;
          break;
        }
        case 3: {
          // An escaped quote: the quote, as an ordinary byte.
          char c = in.byte() % 2 ? '"' : '\'';
          text += '\\';
          text += c;
          word += c;
          break;
        }
        case 4:
          // A backslash before anything but a quote stands as it is.
          text += '\\';
          word += '\\';
          break;
        default:
          // A lead byte with a blank after it: the blank ends the word, even
          // inside quotes, which stay open for the next word.
          if (quoted && !last) {
            text += (char)any_lead(k);
            text += " \t"[b % 2];
            word += (char)any_lead(k);
            parts.push_back(word);
            word.clear();
          } else if (!quoted && last) {
            text += (char)any_lead(k);
            word += (char)any_lead(k);
            lone_end = true;
          }
          break;
      }
      if (text.size() != before) after_backslash = k % 6 == 4;
    }
    // A backslash last of all would take the closing quote for an escaped one.
    if (after_backslash && quoted) {
      text += 'w';
      word += 'w';
    }
    if (after_backslash && !quoted) lone_end = true;
    if (quoted) {
      text = q + text + q;
    } else if (word.empty()) {
      continue;
    }
    w.text += text;
    w.words.insert(w.words.end(), parts.begin(), parts.end());
    w.words.push_back(word);
    // After a closing quote the next word may start at once; after a bare
    // word only a quoted one may, whose quote ends the bare word.
    uint8_t gap = in.byte();
    bool needs_blank = lone_end;
    if (gap % 3 == 0 && !needs_blank) {
      glued = !quoted;  // a bare word next would merge with this one
      continue;
    }
    glued = false;
    int blanks = gap % 3;
    for (int i = 0; i < blanks || i < 1; ++i) w.text += " \t"[(gap >> 2 >> i) & 1];
  }
  if (w.words.size() > MAX_WORD_COUNT - 1) w.words.resize(MAX_WORD_COUNT - 1);
  return w;
}

// Splits a heap copy of text (so that a stray read or write is seen) and
// checks the word list; the buffers stay with the caller for the parse.
int16_t split_and_check(const std::string& text, char* word0, char*& buffer, char**& words,
                        const std::vector<std::string>* expected = nullptr) {
  buffer = new char[text.size() + 1];
  memcpy(buffer, text.c_str(), text.size() + 1);
  words = new char*[WORD_SLOTS];
  int16_t count = split_words(buffer, word0, words);

  FUZZ_CHECK(count >= 1 && count <= MAX_WORD_COUNT);
  FUZZ_CHECK(words[0] == word0);
  FUZZ_CHECK(words[count] == nullptr);
  const char* end = buffer + text.size();  // the text's NUL
  const char* previous_end = buffer - 1;
  for (int16_t i = 1; i < count; ++i) {
    const char* w = words[i];
    FUZZ_CHECK(w != nullptr);
    // Inside the text, after the previous word and its NUL.
    FUZZ_CHECK(w > previous_end && w < end);
    size_t n = strlen(w);
    FUZZ_CHECK(w + n <= end);
    previous_end = w + n;
  }
  if (expected != nullptr) {
    FUZZ_CHECK((size_t)count == expected->size() + 1);
    for (int16_t i = 1; i < count; ++i) FUZZ_CHECK((*expected)[i - 1] == words[i]);
  }
  return count;
}

void check_settings(size_t text_length) {
  const MenuSettings& s = settings;
  FUZZ_CHECK(s.rows > 0 && s.columns > 0 && s.row_step > 0 && s.column_step > 0);
  FUZZ_CHECK(s.title_width > 0 && s.page_title_width > 0 && s.start_page > 0);
  for (int16_t v : {s.origin_column, s.origin_row, s.page_no_column, s.page_no_row})
    FUZZ_CHECK(v >= 1 && v <= 999);
  char goto_text[32];
  snprintf(goto_text, sizeof goto_text, "\x1b[%d;%dH", s.page_no_row, s.page_no_column);
  FUZZ_CHECK(strcmp(goto_text, s.page_no_goto) == 0 && strlen(s.page_no_goto) <= 10);
  FUZZ_CHECK(s.key_interrupt >= 0 && s.key_interrupt <= 255);
  FUZZ_CHECK(!s.key_interrupt_only || s.key_interrupt >= 1);
  FUZZ_CHECK(s.selector_keys >= 0 && s.selector_keys <= 2);
  FUZZ_CHECK(s.fill_order >= 0 && s.fill_order <= 2);
  for (int16_t flag : {s.always_show_page_no, s.cross_page_moves, s.select_on_key,
                       s.key_interrupt_only, s.space_not_select, s.escape_disabled,
                       s.list_only, s.jump_to_end, s.scan_only, s.messages_on})
    FUZZ_CHECK(flag == 0 || flag == 1);
  for (const char* attribute :
       {s.page_no_attr, s.page_title_attr, s.cursor_mark_attr, s.plain_mark_attr,
        s.cursor_title_attr, s.plain_title_attr, s.erase_attr, s.screen_init_seq,
        s.screen_exit_seq})
    FUZZ_CHECK(strlen(attribute) <= WORK_SIZE - 1);
  for (const char* text : {s.page_no_template, s.cursor_mark_template, s.plain_mark_template})
    FUZZ_CHECK(strlen(text) <= TEMPLATE_LIMIT && fuzz::clean_text(text));
  // A marker is decoded from one word, never longer than it.
  for (const char* marker : {s.page_marker, s.title_marker})
    FUZZ_CHECK(strlen(marker) <= (text_length > 4 ? text_length : 4));
}

// The end of a parse: a return with sound settings, or the option error.
void check_end(int code, const char* source, size_t text_length) {
  std::string err = fuzz::stderr_without_versions();
  if (code == -1) {
    FUZZ_CHECK(err.empty());
    check_settings(text_length);
    return;
  }
  FUZZ_CHECK(code == 1);
  if (!settings.messages_on) {
    FUZZ_CHECK(err.empty());
    return;
  }
  // One line; one cut at the message buffer still ends it.
  std::string message = fuzz::as_formatted(err);
  std::string head = std::string(program_name) + ": " + source + " option error ( -";
  FUZZ_CHECK(message.compare(0, head.size(), head) == 0 && message.back() == '\n');
  if (message.size() < MESSAGE_SIZE - 1)
    FUZZ_CHECK(message.compare(message.size() - 3, 3, " )\n") == 0);
  else
    FUZZ_CHECK(message.size() == MESSAGE_SIZE - 1);
}

void from_environment(const std::string& text) {
  sim::Machine machine;
  machine.environment_from_process = false;
  machine.environment["PICK"] = text;
  sim::boot(machine);
  init_settings();
  derive_program_names(program_path());
  // The same split as the source makes, on a copy of the whole value.
  char* buffer;
  char** words;
  split_and_check(text, program_key, buffer, words);
  delete[] buffer;
  delete[] words;
  int code = sim::run([] { options_from_environment(); });
  check_end(code, SOURCE_ENVIRONMENT, text.size());
}

void from_command_line(const std::string& text) {
  sim::Machine machine;
  machine.environment_from_process = false;
  machine.tail = text;
  sim::boot(machine);
  init_settings();
  const char* path = program_path();
  derive_program_names(path);
  char tail[TAIL_SIZE];
  uint16_t n = read_command_tail(tail);
  FUZZ_CHECK(n <= TAIL_SIZE - 1 && n <= text.size());
  std::string read(tail);  // the core sees the tail up to its first NUL
  char* buffer;
  char** words;
  int16_t count = split_and_check(read, const_cast<char*>(path), buffer, words);
  int16_t first = -1;
  int code = sim::run([&] { first = parse_options(count, words, SOURCE_COMMAND_LINE); });
  if (code == -1) {
    // The names start at the first word that is not an option.
    FUZZ_CHECK(first >= 1 && first <= count);
    if (first < count) {
      const char* w = words[first];
      FUZZ_CHECK(w[0] != '-' || w[1] == '\0' ||
                 (first >= 2 && words[first - 1][0] == '-' && words[first - 1][1] == '-'));
    }
  }
  check_end(code, SOURCE_COMMAND_LINE, read.size());
  delete[] buffer;
  delete[] words;
}

void from_batch_file(const std::string& text) {
  sim::Machine machine;
  machine.environment_from_process = false;
  sim::boot(machine);
  init_settings();
  derive_program_names(program_path());
  // What the scanner hands over: at most 255 bytes of a line, from the
  // first byte after the blanks, up to its line feed.
  char line[LINE_SIZE];
  size_t n = text.size() < LINE_SIZE - 1 ? text.size() : LINE_SIZE - 1;
  memcpy(line, text.data(), n);
  line[n] = '\0';
  char* options = skip_blanks(line);
  cut_at_line_feed(options);
  std::string given(options);
  char* buffer;
  char** words;
  int16_t count = split_and_check(given, program_name, buffer, words);
  int code = sim::run([&] { parse_options(count, words, SOURCE_BATCH_FILE); });
  check_end(code, SOURCE_BATCH_FILE, given.size());
  delete[] buffer;
  delete[] words;
}

void written_words(fuzz::Input& in) {
  Written w = write_words(in);
  char word0[] = "PICK";
  char* buffer;
  char** words;
  split_and_check(w.text, word0, buffer, words, &w.words);
  delete[] buffer;
  delete[] words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t source = in.byte() % 4;
  if (source == 3) {
    written_words(in);
    fuzz::clean_up();
    return 0;
  }
  std::string text = in.rest();
  text = text.substr(0, text.find('\0'));  // every source is a C string
  switch (source) {
    case 0: from_environment(text); break;
    case 1: from_command_line(text); break;
    default: from_batch_file(text); break;
  }
  fuzz::clean_up();
  return 0;
}
