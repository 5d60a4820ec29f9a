// How much of the PC-9800's screen a laid-out menu covers, so that the live
// terminal can tell, before the menu starts, whether it shows every page.
#pragma once

namespace sim {

struct MenuExtent {
  int columns = 0;  // the rightmost column any page line or entry reaches
  int rows = 0;     // the lowest row
  int page = 0;     // the first page (from 1) beyond the size asked about; 0: none
};

// The extent of the menu as the run laid it out, every page, as the console
// shows it: at most 80 columns, and at most 24 rows unless the menu's start
// sequence takes the function-key line off row 25. page names the first
// page that reaches beyond columns x rows.
MenuExtent menu_extent(int columns, int rows);

}  // namespace sim
