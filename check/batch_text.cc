// Lines of a batch file as stored, for setting a run up and reporting on it.
#include "check/batch_text.h"

#include <strings.h>

namespace sim {

namespace {

// A '/' ends the name, so "@Pick/o" splits into "Pick" and the tail "/o"; a '.' does not, so
// "pick.exe" stays one word. The line search and the tail both rely on this, and so agree on where
// the name stops.
bool ends_word(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '<' || c == '>' || c == '|' ||
         c == '/' || c == 0x1A;
}

// The program's name as the batch file would call it: the last path part.
std::string base_of(const std::string& path) {
  size_t start = path.find_last_of("\\/:");
  return start == std::string::npos ? path : path.substr(start + 1);
}

}  // namespace

long find_program_line(const std::string& contents, const std::string& program_path) {
  std::string file = base_of(program_path);
  // Without a '.', find gives npos and the stem is the whole name.
  std::string stem = file.substr(0, file.find('.'));
  long number = 1;
  for (size_t start = 0; start < contents.size(); ++number) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    size_t p = start;
    while (p < end && (contents[p] == ' ' || contents[p] == '\t')) ++p;
    if (p < end && contents[p] == '@') ++p;
    size_t w = p;
    while (w < end && !ends_word(contents[w])) ++w;
    std::string word = contents.substr(p, w - p);
    // A blank line, or one that starts with a redirection, gives an empty word, which must not
    // match an empty stem.
    if (!word.empty() && (strcasecmp(word.c_str(), stem.c_str()) == 0 ||
                          strcasecmp(word.c_str(), (stem + ".EXE").c_str()) == 0 ||
                          strcasecmp(word.c_str(), file.c_str()) == 0))
      return number;
    start = end + 1;
  }
  return 0;
}

std::string program_tail(const std::string& contents, long line) {
  uint32_t start = 0;
  if (line <= 0 || !offset_after_line(contents, line - 1, &start)) return "";
  size_t end = contents.find('\n', start);
  if (end == std::string::npos) end = contents.size();
  if (end > start && contents[end - 1] == '\r') --end;
  size_t p = start;
  while (p < end && (contents[p] == ' ' || contents[p] == '\t')) ++p;
  if (p < end && contents[p] == '@') ++p;
  while (p < end && !ends_word(contents[p])) ++p;
  // This search runs past the line, so a hit beyond end belongs to a later line and is dropped
  // below.
  size_t stop = contents.find_first_of("<>|", p);
  return contents.substr(p, (stop == std::string::npos || stop > end ? end : stop) - p);
}

bool offset_after_line(const std::string& contents, long line, uint32_t* offset) {
  size_t at = 0;
  for (long n = 0; n < line; ++n) {
    if (at >= contents.size()) return false;
    size_t end = contents.find('\n', at);
    at = end == std::string::npos ? contents.size() : end + 1;
  }
  *offset = (uint32_t)at;
  return true;
}

bool line_at(const std::string& contents, uint32_t position, long* line, std::string* text) {
  if (position >= contents.size() || contents[position] == 0x1A) return false;
  long number = 1;
  // Only line feeds before position count, so one on position itself still belongs to the line it
  // ends.
  for (size_t i = 0; i < position; ++i)
    if (contents[i] == '\n') ++number;
  size_t end = position;
  while (end < contents.size() && contents[end] != '\n' && contents[end] != 0x1A) ++end;
  std::string t = contents.substr(position, end - position);
  if (!t.empty() && t.back() == '\r') t.pop_back();
  *line = number;
  *text = t;
  return true;
}

}  // namespace sim
