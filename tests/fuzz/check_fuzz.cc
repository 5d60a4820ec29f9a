// Fuzz target: pick-sim --check over any file an author may drop on it. The
// check runs pick's core over the file on the simulated machine and reads
// the file as COMMAND.COM does; whatever the bytes, it must come back with
// a report: one line a finding, "MENU.BAT:LINE: error: ..." or
// "... warning: ...", then the closing line with the counts. Every line is
// UTF-8 without control bytes, the counts are those of the findings, and
// the status is the one they give.
//
// Input: a byte of flags (bit 0: the report in Japanese; bits 1-3: pick's
// command tail from a short list), then the file.
#include <string.h>

#include <string>

#include "check/batch_text.h"
#include "check/check.h"
#include "check/dos_text.h"
#include "tests/fuzz/support.h"

namespace {

const char* const TAILS[] = {"", " -O", " -P ::", " -c 3 -r 2", " -z h", " -D", " -o", " editor"};

// True when text is UTF-8 that holds no control byte.
bool readable(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    uint32_t c;
    size_t n = sim::utf8_char(text, i, &c);
    if (n == 0 || c < 0x20 || c == 0x7F) return false;
    i += n;
  }
  return true;
}

bool begins_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t flags = in.byte();
  sim::CheckRequest request;
  request.path = "MENU.BAT";
  request.contents = in.rest();
  request.japanese = (flags & 1) != 0;
  request.machine.batch_name = "C:\\MENU.BAT";
  request.machine.tail = TAILS[(flags >> 1) & 7];
  request.machine.environment_from_process = false;
  uint32_t position = 0;
  sim::offset_after_line(request.contents,
                         sim::find_program_line(request.contents, request.machine.program), &position);
  request.machine.batch_position = position;

  std::string report;
  sim::CheckStatus status = sim::check_batch_file(request, &report);

  FUZZ_CHECK(!report.empty() && report.back() == '\n');
  const std::string error = request.japanese ? " エラー: " : " error: ";
  const std::string warning = request.japanese ? " 警告: " : " warning: ";
  long errors = 0, warnings = 0;
  size_t start = 0, last = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    std::string line = report.substr(start, end - start);
    FUZZ_CHECK(readable(line));
    FUZZ_CHECK(begins_with(line, "MENU.BAT:"));
    last = start;
    start = end + 1;
    if (start >= report.size()) break;  // the closing line
    // "MENU.BAT:", the line's number and ':' when it has one, the severity.
    size_t at = strlen("MENU.BAT:");
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at > strlen("MENU.BAT:") && at < line.size() && line[at] == ':') ++at;
    bool is_error = line.compare(at, error.size(), error) == 0;
    bool is_warning = line.compare(at, warning.size(), warning) == 0;
    FUZZ_CHECK(is_error || is_warning);
    (is_error ? errors : warnings) += 1;
  }
  std::string closing = report.substr(last);
  std::string counts = request.japanese
                           ? "エラー " + std::to_string(errors) + "、警告 " + std::to_string(warnings) + "\n"
                           : std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
                                 std::to_string(warnings) + (warnings == 1 ? " warning\n" : " warnings\n");
  FUZZ_CHECK(closing.size() >= counts.size() &&
             closing.compare(closing.size() - counts.size(), counts.size(), counts) == 0);
  FUZZ_CHECK(status == (errors > 0 ? sim::CHECK_ERRORS : warnings > 0 ? sim::CHECK_WARNINGS : sim::CHECK_CLEAN));
  fuzz::clean_up();
  return 0;
}
