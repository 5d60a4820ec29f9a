// The batch title scanner.
#include "menu/scanner.h"

#include "base/cutters.h"
#include "base/format.h"
#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"
#include "menu/model.h"
#include "options/options.h"
#include "platform/platform.h"
#include "shell/batch.h"

namespace {

// Working values measured at the start and again after every option line.
struct ScanMeasures {
  int16_t capacity;  // entries a page may hold, rows x columns
  uint16_t title_marker_length;
  uint16_t page_marker_length;
  // The first bytes of the lines that can be more than other lines: the
  // option line's ':', the entry marker's and the page marker's. Unused
  // when the entry marker is empty, which makes every line an entry.
  char firsts[3];
  const char* wanted;  // firsts, or null: no line is skipped unread
};

void measure(ScanMeasures& m) {
  // Computed wide and held at the largest count, so that huge settings
  // mean "no automatic break" instead of a wrapped, negative capacity.
  int32_t capacity = (int32_t)settings.rows * (int32_t)settings.columns;
  m.capacity = (int16_t)(capacity > 32767 ? 32767 : capacity);
  m.title_marker_length = text_length(settings.title_marker);
  m.page_marker_length = text_length(settings.page_marker);
  m.wanted = m.title_marker_length > 0 ? m.firsts : NULL;
  m.firsts[0] = ':';
  m.firsts[1] = settings.title_marker[0];
  // An empty page marker's NUL begins no line worth reading.
  m.firsts[2] = settings.page_marker[0];
}

void start_page(const char* title, int16_t width) {
  current_page = append_page(&page_ring);
  current_entries = &current_page->entries;
  init_entry_list(current_entries);
  set_page_title(current_page, title, width);
}

void close_page(int16_t count) {
  set_page_counts(current_page, count, compute_rows_used(count));
}

int32_t must_tell(TextFile* file) {
  int32_t position = tell_text_file(file);
  if (position < 0) fatal("ftell error", 252);
  return position;
}

// The text after the '=' of an option line (":" blanks key blanks "="), or
// null when the line is no option line.
inline char* option_text(char* text, uint16_t key_length) {
  if (*text != ':') return NULL;
  char* p = skip_blanks(text + 1);
  // Both sides folded byte by byte, second bytes of pairs included, as
  // names are compared: the key keeps its pairs as they stand.
  for (uint16_t i = 0; i < key_length; ++i, ++p)
    if (upper_ascii((uint8_t)*p) != upper_ascii((uint8_t)program_key[i])) return NULL;
  p = skip_blanks(p);
  if (*p != '=') return NULL;
  return skip_blanks(p + 1);
}

inline void apply_option_line(char* options) {
  cut_at_line_feed(options);
  char** words = (char**)must_alloc(WORD_SLOTS * sizeof(char*));
  int16_t count = split_words(options, program_name, words);
  parse_options(count, words, SOURCE_BATCH_FILE);
  release(words);
}

}  // namespace

int16_t scan_batch_file(const char* name) {
  int16_t found = 0;
  ScanMeasures m;
  measure(m);
  uint16_t key_length = text_length(program_key);
  start_page("", 0);

  TextFile* file = open_text_file(name);
  if (file == nullptr) {
    fatal_always("%s: cant't open %s\n", name, 253);
  }
  current_entry_count = 0;

  char spare[LINE_SIZE];
  char* line;
  // The lines that are neither titles nor options are skipped unread. A
  // line is read whole, as the interpreter reads it: in pieces, the rest of
  // a line longer than LINE_SIZE - 1 bytes would be classified as a line of
  // its own, and an entry's position would lie inside its line, where the
  // batch file would go on with the rest of the title as a command.
  while ((line = read_title_line(file, spare, LINE_SIZE, m.wanted)) != NULL) {
    char* text = skip_blanks(line);
    char* options;
    // A title needs no cut at its line feed: cut_to_width stops at the
    // first control byte.
    if (m.page_marker_length > 0 && begins_with(text, settings.page_marker, m.page_marker_length)) {
      char* title = text + m.page_marker_length;
      int16_t width = cut_to_width(title, settings.page_title_width);
      if (current_entry_count > 0) {
        close_page(current_entry_count);
        start_page(title, width);
        current_entry_count = 0;
      } else {
        drop_page_title(current_page);
        set_page_title(current_page, title, width);
      }
    } else if (begins_with(text, settings.title_marker, m.title_marker_length)) {
      // A full page is closed before this entry, with all it holds (an
      // option line may have lowered the capacity below that).
      if (current_entry_count >= m.capacity) {
        close_page(current_entry_count);
        start_page("", 0);
        current_entry_count = 0;
      }
      current_entry_count = (int16_t)(current_entry_count + 1);
      char* title = text + m.title_marker_length;
      int16_t width = cut_to_width(title, settings.title_width);
      append_entry(current_entries, title, (BatchPosition)must_tell(file), width);
      found = 1;
    } else if ((options = option_text(text, key_length)) != nullptr) {
      apply_option_line(options);
      measure(m);
    }
  }

  // A failed read is no end of the file: the titles after it are unknown,
  // so nothing is shown and no position is written.
  if (text_file_failed(file)) unreadable(name);
  if (settings.jump_to_end) set_batch_position((BatchPosition)must_tell(file));
  close_text_file(file);
  if (current_entry_count > 0) {
    close_page(current_entry_count);
  } else {
    drop_page(current_page);
  }
  return found;
}
