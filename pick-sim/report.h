// pick-sim's JSON report of a run: how it ended and where the batch file
// goes on.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "check/dos_text.h"
#include "platform/sim/sim.h"

namespace sim {

// The report for a run that ended with exit_code, the batch block holding
// position, over the batch file's contents (null continuation when
// contents_known is false).
std::string report_json(int exit_code, uint32_t position, const std::string& contents,
                        bool contents_known, const std::vector<InterruptCall>& calls);

// What --to-dos changed, as JSON: from_utf8, byte_order_mark, lf_alone,
// cr_alone, last_line_end.
std::string changes_json(const DosTextChanges& changes);

// The booted machine's memory image as JSON: its map (first_block,
// program_psp, batch_block, position_offset) and its regions, each a
// linear address and its bytes in hexadecimal; zero elsewhere.
std::string memory_image_json();

// text (Shift-JIS) as a JSON string literal in UTF-8.
std::string json_string(const std::string& text);
// UTF-8 text as a JSON string literal: quotes, backslashes and control
// bytes escaped.
std::string json_quote(const std::string& utf8);

}  // namespace sim
