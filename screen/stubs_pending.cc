// Placeholders until the interactive menu lands: the menu ends at once,
// cancelled, without drawing.
#include "screen/layout.h"
#include "screen/selection.h"

void layout_page(int16_t) {}
int16_t selection_loop() { return 0; }
