// Selection by name and the title listing.
#include "menu/select.h"

#include "base/format.h"
#include "base/text.h"
#include "menu/model.h"
#include "platform/platform.h"
#include "shell/batch.h"

bool names_equal(const char* a, const char* b) {
  // Every byte is compared this way, second bytes of Shift-JIS pairs too.
  while (*a != '\0' && upper_ascii((uint8_t)*a) == upper_ascii((uint8_t)*b)) ++a, ++b;
  return *a == '\0' && *b == '\0';
}

int16_t select_by_name() {
  for (MenuEntry* name = name_list.next; name != nullptr; name = name->next) {
    for (MenuPage* page = &page_ring; (page = next_page_or_none(&page_ring, page)) != nullptr;) {
      make_page_current(page);
      for (MenuEntry* e = current_entries->next; e != nullptr; e = e->next) {
        if (names_equal(name->title, e->title)) {
          set_batch_position(e->batch_position);
          return 1;
        }
      }
    }
  }
  return 0;
}

void list_titles() {
  for (MenuPage* page = &page_ring; (page = next_page_or_none(&page_ring, page)) != nullptr;) {
    make_page_current(page);
    for (MenuEntry* e = current_entries->next; e != nullptr; e = e->next)
      print_to(STDOUT_HANDLE, "%s\n", e->title);
  }
}
