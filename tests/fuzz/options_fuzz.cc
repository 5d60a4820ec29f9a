// Fuzz target: word splitting and option parsing from each of the three
// sources (environment, command line, the batch file's option line).
//
// Input: one byte choosing the source, then the option text. The words of
// every split are checked against the splitting rules written out plainly
// here: at most 255 words with word 0, every word inside the text, an end
// mark after the last. The parse must either return with settings that the
// option table allows, or end through the option error (exit code 1, caught
// at the platform seam) with its message when messages are on.
#include <string.h>

#include <string>
#include <vector>

#include "base/cutters.h"
#include "base/format.h"
#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"
#include "options/options.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "tests/fuzz/support.h"

namespace {

// The words after word 0, by the splitting rules.
std::vector<std::string> model_split(const std::string& text) {
  std::vector<std::string> words;
  auto at = [&](size_t k) -> uint8_t { return k < text.size() ? (uint8_t)text[k] : 0; };
  size_t i = 0;
  uint8_t quote = 0;
  while (i < text.size() && words.size() + 1 < 255) {
    if (quote == 0 && is_blank(at(i))) {
      ++i;
      continue;
    }
    std::string word;
    bool has_byte = false;
    for (;;) {
      uint8_t b = at(i);
      if (b == 0) break;
      if (is_lead_byte(b)) {
        word += (char)b;
        has_byte = true;
        ++i;
        if (at(i) == 0) break;
        if (is_blank(at(i))) {
          ++i;
          break;
        }
        word += (char)at(i++);
        continue;
      }
      if (b == '\\') {
        if (at(i + 1) == '"' || at(i + 1) == '\'') {
          word += (char)at(i + 1);
          i += 2;
        } else {
          word += '\\';
          ++i;
        }
        has_byte = true;
        continue;
      }
      if (quote != 0) {
        ++i;
        if (b == quote) {
          quote = 0;
          break;
        }
        word += (char)b;
        has_byte = true;
        continue;
      }
      if (b == '"' || b == '\'') {
        ++i;
        quote = b;
        if (!has_byte) continue;
        break;
      }
      if (is_blank(b)) {
        ++i;
        break;
      }
      word += (char)b;
      has_byte = true;
      ++i;
    }
    words.push_back(word);
  }
  return words;
}

// Splits a heap copy of text (so that a stray read or write is seen) and
// checks the word list; the buffers stay with the caller for the parse.
int16_t split_and_check(const std::string& text, char* word0, char*& buffer, char**& words) {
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
  std::vector<std::string> expected = model_split(text);
  FUZZ_CHECK((size_t)count == expected.size() + 1);
  for (int16_t i = 1; i < count; ++i) FUZZ_CHECK(expected[i - 1] == words[i]);
  return count;
}

void check_settings(size_t text_length) {
  const MenuSettings& s = settings;
  FUZZ_CHECK(s.rows > 0 && s.columns > 0 && s.row_step > 0 && s.column_step > 0);
  FUZZ_CHECK(s.title_width > 0 && s.page_title_width > 0 && s.start_page > 0);
  for (int16_t v : {s.origin_column, s.origin_row, s.page_no_column, s.page_no_row})
    FUZZ_CHECK(v >= 1 && v <= 999);
  char goto_text[32];
  format_text(goto_text, sizeof goto_text, "\x1b[%d;%dH", s.page_no_row, s.page_no_column);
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
  int code = fuzz::run_trapped([] { options_from_environment(); });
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
  int code = fuzz::run_trapped([&] { first = parse_options(count, words, SOURCE_COMMAND_LINE); });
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
  int code = fuzz::run_trapped([&] { parse_options(count, words, SOURCE_BATCH_FILE); });
  check_end(code, SOURCE_BATCH_FILE, given.size());
  delete[] buffer;
  delete[] words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t source = in.byte() % 3;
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
