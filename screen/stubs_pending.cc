// Placeholder until the interactive menu lands: the menu ends at once,
// cancelled.
#include "screen/selection.h"

int16_t selection_loop() { return 0; }
