// The run: options, names for direct selection, the batch context, the scan,
// and exactly one end (a name, the listing, scan only, or the menu).
#include "base/cutters.h"
#include "base/format.h"
#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "menu/model.h"
#include "menu/scanner.h"
#include "menu/select.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/layout.h"
#include "screen/selection.h"
#include "shell/batch.h"

namespace {

// Names from redirected standard input, one per line; then standard input
// is reopened on the console so that keys can be read later.
inline void names_from_stdin() {
  TextFile* input = open_stdin_text();
  char line[LINE_SIZE];
  while (read_text_line(input, line, sizeof line)) {
    cut_at_line_feed(line);
    append_entry(&name_list, line, 0, 0);
  }
  // The names after a failed read are unknown: choosing by the ones before
  // it could pick the wrong entry.
  if (text_file_failed(input)) fatal_always("%s: can't read standard input\n", NULL, 253);
  if (!reopen_stdin_on_console()) fatal_always("%s: cant't open \"CON\"\n", NULL, 251);
}

inline void prepare_console() {
  ignore_interrupt_signal();
  save_break_state();
  break_off();
  at_exit(restore_break_state);
  init_page_ring(&page_ring);
}

inline void run_menu() {
  layout_every_page();
  int16_t chosen = selection_loop();
  if (chosen != 0) set_batch_position(entry_at(current_entries, chosen)->batch_position);
}

}  // namespace

void program_main() {
  init_settings();
  const char* path = program_path();
  derive_program_names(path);
  options_from_environment();

  char* tail = (char*)must_alloc(TAIL_SIZE);
  read_command_tail(tail);
  char** words = (char**)must_alloc(WORD_SLOTS * sizeof(char*));
  // Word 0 is only ever shown, never scanned or written.
  int16_t count = split_words(tail, const_cast<char*>(path), words);
  int16_t first_name = parse_options(count, words, SOURCE_COMMAND_LINE);

  init_entry_list(&name_list);
  if (!stdin_is_device()) names_from_stdin();
  for (int16_t i = first_name; i < count; ++i) append_entry(&name_list, words[i], 0, 0);
  release(words);
  release(tail);

  prepare_console();
  char* batch_name = open_batch_context();
  if (!scan_batch_file(batch_name)) {
    if (settings.messages_on)
      print_to(STDERR_HANDLE, "%s: %s has no titles\n", program_name, batch_name);
    exit_program(2);
  }
  if (name_list.next != nullptr && select_by_name()) exit_program(0);
  if (settings.list_only) {
    list_titles();
    exit_program(0);
  }
  if (settings.scan_only) exit_program(0);
  run_menu();
  exit_program(0);
}
