// pick-sim's JSON report: exit code, batch position, the line the batch
// file goes on with, and the calls of the key interrupt.
#include "pick-sim/report.h"

#include <stdio.h>

#include "check/batch_text.h"
#include "check/sjis.h"

namespace sim {

std::string json_string(const std::string& text) { return json_quote(sjis_to_utf8(text)); }

std::string json_quote(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

std::string changes_json(const DosTextChanges& c) {
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  return "{\n  \"from_utf8\": " + flag(c.from_utf8) + ",\n  \"byte_order_mark\": " +
         flag(c.byte_order_mark) + ",\n  \"lf_alone\": " + std::to_string(c.lf_alone) +
         ",\n  \"cr_alone\": " + std::to_string(c.cr_alone) + ",\n  \"last_line_end\": " +
         flag(c.last_line_end) + "\n}\n";
}

std::string report_json(int exit_code, uint32_t position, const std::string& contents,
                        bool contents_known, const std::vector<InterruptCall>& calls) {
  long line = 0;
  std::string text;
  bool continues = contents_known && line_at(contents, position, &line, &text);
  std::string out = "{\n";
  out += "  \"exit_code\": " + std::to_string(exit_code) + ",\n";
  out += "  \"batch_position\": " + std::to_string(position) + ",\n";
  out += "  \"continues_at_line\": " + (continues ? std::to_string(line) : "null") + ",\n";
  out += "  \"continues_with\": " + (continues ? json_string(text) : "null") + ",\n";
  out += "  \"interrupt_calls\": [";
  for (size_t i = 0; i < calls.size(); ++i) {
    const InterruptCall& c = calls[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"ax\": " + std::to_string(c.ax) + ", \"bx\": " + std::to_string(c.bx) +
           ", \"cx\": " + std::to_string(c.cx) + ", \"dx\": " + std::to_string(c.dx) + "}";
  }
  out += calls.empty() ? "]\n" : "\n  ]\n";
  return out + "}\n";
}

std::string memory_image_json() {
  static const char DIGITS[] = "0123456789abcdef";
  const MemoryMap map = memory_map();
  std::string out = "{\n";
  out += "  \"first_block\": " + std::to_string(map.first_block) + ",\n";
  out += "  \"program_psp\": " + std::to_string(map.program_psp) + ",\n";
  out += "  \"batch_block\": " + std::to_string(map.batch_block) + ",\n";
  out += "  \"position_offset\": " + std::to_string(map.position_offset) + ",\n";
  out += "  \"regions\": [";
  const std::vector<std::pair<uint32_t, std::string>> regions = memory_regions();
  for (size_t i = 0; i < regions.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"at\": " + std::to_string(regions[i].first) + ", \"bytes\": \"";
    for (unsigned char c : regions[i].second) {
      out += DIGITS[c >> 4];
      out += DIGITS[c & 15];
    }
    out += "\"}";
  }
  out += regions.empty() ? "]\n" : "\n  ]\n";
  return out + "}\n";
}

}  // namespace sim
