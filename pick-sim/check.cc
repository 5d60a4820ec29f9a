// pick-sim --check. Three readings of the file: its bytes (encoding, line
// ends, line lengths), the core's scan and layout on the simulated machine
// (entries, pages, the option line, titles on the screen, and the heap that
// the DOS builds would need for them), and COMMAND.COM's view of the lines
// (where an entry's commands end, GOTO and its labels).
#include "pick-sim/check.h"

#include <fcntl.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "menu/model.h"
#include "pick-sim/batch_text.h"
#include "pick-sim/dos_heap.h"
#include "pick-sim/dos_text.h"
#include "pick-sim/sjis.h"
#include "platform/platform.h"

namespace sim {

namespace {

enum Severity { WARNING, ERROR };

// Every kind of finding, with its texts: the reason, then what to do. "%1"
// to "%6" stand for the finding's arguments.
enum Kind {
  UTF8_TEXT,
  NOT_SJIS,
  LF_ONLY,
  CR_ONLY,
  NO_LAST_LINE_END,
  CTRL_Z_INSIDE,
  LONG_LINE,
  RUNS_ON,
  NO_LABEL,
  TWO_LABELS,
  TITLE_CUT,
  PAGE_TITLE_CUT,
  OVERLAPS,
  PAST_RIGHT_EDGE,
  BELOW_SCREEN,
  PAGE_SPLIT,
  EMPTY_PAGE_TITLE,
  OPTION_REFUSED,
  NO_TITLES,
  PICK_ENDS,
  OUT_OF_MEMORY_READING,
  OUT_OF_MEMORY_PLACING,
};

struct Texts {
  Severity severity;
  const char* reason;
  const char* todo;
  const char* reason_ja;
  const char* todo_ja;
};

const Texts TEXTS[] = {
    {ERROR, "the file is UTF-8, not Shift-JIS (\"%1\")",
     "convert it with pick-sim --to-dos",
     "ファイルが Shift-JIS ではなく UTF-8 です（「%1」）",
     "pick-sim --to-dos で変換してください"},
    {ERROR, "byte %1 at column %2 is no Shift-JIS character",
     "write the file in Shift-JIS",
     "%2 桁目のバイト %1 は Shift-JIS の文字ではありません",
     "Shift-JIS で書いてください"},
    {ERROR, "the line ends in LF alone (%1 lines of the file do): COMMAND.COM reads a line up to its CR",
     "write CR LF line ends (pick-sim --to-dos)",
     "行末が LF だけです（ファイルの %1 行）。COMMAND.COM は CR までを 1 行として読みます",
     "行末を CR LF にしてください（pick-sim --to-dos）"},
    {ERROR, "the line ends in CR without LF: COMMAND.COM takes the next byte for the LF",
     "write CR LF line ends (pick-sim --to-dos)",
     "行末が LF のない CR です。COMMAND.COM は次のバイトを LF として読み捨てます",
     "行末を CR LF にしてください（pick-sim --to-dos）"},
    {WARNING, "the last line does not end in CR LF: not every COMMAND.COM runs it",
     "end it with CR LF",
     "最後の行が CR LF で終わっていません。COMMAND.COM によっては実行されません",
     "行末に CR LF を付けてください"},
    {ERROR, "Ctrl-Z inside the file: pick and COMMAND.COM stop reading here, and %1 more lines are lost",
     "remove the Ctrl-Z",
     "ファイルの途中に Ctrl-Z があります。pick と COMMAND.COM はここで読むのをやめ、残りの %1 行は読まれません",
     "Ctrl-Z を取り除いてください"},
    {WARNING, "the line is %1 bytes long: COMMAND.COM takes the first 127 of a batch file's line",
     "shorten it or split it into two commands",
     "行の長さが %1 バイトです。COMMAND.COM はバッチファイルの行を 127 バイトまでしか読みません",
     "短くするか、2 つのコマンドに分けてください"},
    {WARNING, "the commands of \"%1\" run on into the entry \"%2\" (line %3)",
     "end them with GOTO (or EXIT)",
     "「%1」のコマンドが次の項目「%2」（%3 行目）へそのまま続きます",
     "GOTO（または EXIT）で終えてください"},
    {ERROR, "GOTO %1: the file has no label :%1, so COMMAND.COM ends it with \"Label not found\"",
     "add the label or correct the name",
     "GOTO %1: ラベル :%1 がないため、COMMAND.COM は「Label not found」でバッチファイルを終えます",
     "ラベルを書き足すか、名前を直してください"},
    {WARNING, "the label :%1 is at line %2 already, and GOTO takes the first (COMMAND.COM compares 8 characters)",
     "give one of them another name",
     "ラベル :%1 は %2 行目にもあり、GOTO は最初のほうへ飛びます（COMMAND.COM は 8 文字まで比べます）",
     "どちらかの名前を変えてください"},
    {WARNING, "the title is cut to %1 bytes: \"%2\"",
     "shorten it, or allow longer titles with -l",
     "タイトルが %1 バイトに切られます:「%2」",
     "短くするか、-l で長いタイトルを許してください"},
    {WARNING, "the page title is cut to %1 bytes: \"%2\"",
     "shorten it, or allow longer page titles with -m",
     "ページタイトルが %1 バイトに切られます:「%2」",
     "短くするか、-m で長いページタイトルを許してください"},
    {WARNING, "on page %1 the entry \"%2\" (%3 columns wide) runs into \"%4\" beside it",
     "shorten the title (-l) or set the columns further apart (-C)",
     "%1 ページの項目「%2」（%3 桁）が隣の「%4」に重なります",
     "タイトルを短くする (-l) か、列の間隔を広げてください (-C)"},
    {WARNING, "on page %1 the entry \"%2\" runs past column 80 and is cut by the screen's edge",
     "shorten the title (-l) or move the columns to the left (-L, -C)",
     "%1 ページの項目「%2」が 80 桁を越え、画面の端で切れます",
     "タイトルを短くする (-l) か、列を左へ寄せてください (-L, -C)"},
    {WARNING, "on page %1 the entry \"%2\" lies on row %3, below the screen's 25 rows",
     "use fewer rows a page (-r) or a smaller row step (-s)",
     "%1 ページの項目「%2」が %3 行目になり、画面の 25 行からはみ出します",
     "1 ページの行数 (-r) か行の間隔 (-s) を減らしてください"},
    {WARNING, "the page \"%1\" holds %2 entries (rows x columns: %3 x %4): from \"%5\" on they go on a page without a title",
     "start a new page title before it, or allow more rows (-r) or columns (-c)",
     "ページ「%1」に入るのは %2 項目（%3 行 %4 列）です。「%5」からはタイトルのない次のページに入ります",
     "その前に新しいページタイトルを置くか、行数 (-r) か列数 (-c) を増やしてください"},
    {WARNING, "the page title \"%1\" has no entries, so pick does not show it",
     "put entries after it or remove it",
     "ページタイトル「%1」には項目がないので、pick は表示しません",
     "後に項目を書くか、取り除いてください"},
    {ERROR, "pick refuses the options: %1",
     "correct the option",
     "pick がオプションを受け付けません: %1",
     "オプションを直してください"},
    {ERROR, "no line begins with the entry marker \"%1\": pick ends with \"has no titles\"",
     "write the entries as lines that begin with the marker",
     "項目の印「%1」で始まる行がありません。pick は「has no titles」で終わります",
     "項目を印で始まる行として書いてください"},
    {ERROR, "pick ends with exit code %1: %2",
     "see the manual's table of exit codes",
     "pick は終了コード %1 で終わります: %2",
     "マニュアルの終了コードの表を見てください"},
    {ERROR, "%1 runs out of memory reading this entry, %2 of %3 (its heap holds %4 bytes)",
     "split the menu into two batch files, or shorten the titles",
     "%1 はこの項目（%3 項目のうち %2 番目）を読むところでメモリが足りなくなります（ヒープ %4 バイト）",
     "メニューを 2 つのバッチファイルに分けるか、タイトルを短くしてください"},
    {ERROR, "%1 reads all %3 entries but runs out of memory laying out this one, %2, on the screen (its heap holds %4 bytes)",
     "split the menu into two batch files, or shorten the titles",
     "%1 は %3 項目をすべて読みますが、この項目（%2 番目）を画面に配置するところでメモリが足りなくなります（ヒープ %4 バイト）",
     "メニューを 2 つのバッチファイルに分けるか、タイトルを短くしてください"},
};

struct Finding {
  long line;
  Kind kind;
  std::vector<std::string> args;
};

// --- the run of the core ----------------------------------------------------

// What the model looked like just before pick read a line.
struct LineSnapshot {
  int32_t offset;
  size_t pages;
  MenuPage* page;
  std::string page_title_text;
  long entries;
  long entries_on_page;
  size_t blocks;  // blocks handed out and released so far
  std::string title_marker, page_marker;
};

struct TracedBlock {
  void* block;
  uint16_t size;
  bool release;
  bool lasting;  // never released: no header on DOS
};

std::vector<LineSnapshot> snapshots;
std::vector<TracedBlock> traced;
jmp_buf run_ended;
uint8_t run_code;

// The pages of the ring; none before the ring was made (an option error of
// the command line ends the run before that).
std::vector<MenuPage*> ring_pages() {
  std::vector<MenuPage*> pages;
  if (page_ring.next == nullptr) return pages;
  for (MenuPage* p = page_ring.next; p != &page_ring; p = p->next) pages.push_back(p);
  return pages;
}

size_t page_count_now() { return ring_pages().size(); }

long entries_now() {
  long n = current_entry_count;
  for (MenuPage* p : ring_pages())
    if (p != current_page) n += p->entry_count;
  return n;
}

void on_line(int32_t offset) {
  LineSnapshot s;
  s.offset = offset;
  s.pages = page_count_now();
  s.page = current_page;
  if (current_page != nullptr && current_page->title != nullptr) s.page_title_text = current_page->title;
  s.entries = entries_now();
  s.entries_on_page = current_entry_count;
  s.blocks = traced.size();
  s.title_marker = settings.title_marker;
  s.page_marker = settings.page_marker;
  snapshots.push_back(s);
}

void on_alloc(void* block, uint16_t size, bool lasting) {
  traced.push_back({block, size, false, lasting});
}
void on_free(void* block) { traced.push_back({block, 0, true, false}); }
void on_exit(uint8_t code) {
  run_code = code;
  longjmp(run_ended, 1);
}

// Runs pick on the machine until it ends, or until it waits for a key (the
// menu has been laid out then); pick-sim's own words on standard error are
// kept off the report's streams.
uint8_t run_core(const Machine& given) {
  Machine m = given;
  m.keys.clear();
  m.capture_streams = true;
  m.stdin_from_process = false;
  m.stdin_device = true;
  snapshots.clear();
  traced.clear();
  fflush(stderr);
  int saved = dup(2);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 2);
  line_hook = on_line;
  alloc_hook = on_alloc;
  free_hook = on_free;
  exit_hook = on_exit;
  attach_host(nullptr);
  boot(m);
  if (setjmp(run_ended) == 0) program_main();
  line_hook = nullptr;
  alloc_hook = nullptr;
  free_hook = nullptr;
  exit_hook = nullptr;
  if (saved >= 0) {
    dup2(saved, 2);
    close(saved);
  }
  if (null >= 0) close(null);
  return run_code;
}

// --- the file's lines ------------------------------------------------------

struct Line {
  size_t start;      // offset of its first byte
  std::string text;  // without CR LF
  bool lf;           // ends in a line feed
};

// The lines up to a Ctrl-Z, which ends the file for pick and COMMAND.COM.
std::vector<Line> split_lines(const std::string& bytes, size_t end) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < end) {
    size_t lf = bytes.find('\n', start);
    bool has_lf = lf != std::string::npos && lf < end;
    size_t stop = has_lf ? lf : end;
    std::string text = bytes.substr(start, stop - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back({start, text, has_lf});
    start = has_lf ? lf + 1 : end;
  }
  return lines;
}

// The number (from 1) of the line that holds offset.
long line_of(const std::vector<Line>& lines, size_t offset) {
  size_t low = 0, high = lines.size();
  while (high - low > 1) {
    size_t mid = (low + high) / 2;
    if (lines[mid].start <= offset) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return (long)low + 1;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// COMMAND.COM's delimiters between words.
bool is_delimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

std::string upper(const std::string& s) {
  std::string u;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = (unsigned char)s[i];
    if (sjis_lead(c) && i + 1 < s.size()) {
      u += s.substr(i++, 2);
      continue;
    }
    u += (char)(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return u;
}

// The words of a command line, split at COMMAND.COM's delimiters.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_delimiter(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !is_delimiter(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A label line's name as GOTO compares it: the bytes up to a blank, in upper
// case, the first 8 of a longer one.
std::string label_key(const std::string& name) {
  std::string key = upper(name);
  return key.size() > 8 ? key.substr(0, 8) : key;
}

// The label a line defines (":NAME"), or false.
bool label_of(const std::string& text, std::string* name) {
  size_t i = 0;
  while (i < text.size() && is_delimiter(text[i])) ++i;
  if (i >= text.size() || text[i] != ':') return false;
  ++i;
  while (i < text.size() && is_delimiter(text[i])) ++i;
  size_t start = i;
  while (i < text.size() && (unsigned char)text[i] > ' ') ++i;
  *name = text.substr(start, i - start);
  return true;
}

// What a command line does to the flow: goes to a label (always, or under
// an IF), ends the batch file, or neither.
struct Flow {
  bool jumps = false;    // an unconditional GOTO or EXIT: the lines after it are not reached
  bool has_goto = false;
  std::string target;    // GOTO's label as it will be looked for
};

// GOTO's label: leading separators skipped, up to the next one, upper case,
// 8 bytes at most (as the file name parser that COMMAND.COM uses takes it).
std::string goto_target(const std::string& word) {
  static const char SEPARATORS[] = ":.;,=+ \t";
  static const char ENDS[] = ".\"/\\[]:|<>+=;, \t";
  size_t i = 0;
  while (i < word.size() && strchr(SEPARATORS, word[i]) != nullptr) ++i;
  size_t start = i;
  while (i < word.size() && strchr(ENDS, word[i]) == nullptr && (unsigned char)word[i] >= ' ')
    ++i;
  return label_key(word.substr(start, i - start));
}

Flow flow_of(const std::string& text) {
  Flow flow;
  std::string line = text;
  size_t i = 0;
  while (i < line.size() && (is_delimiter(line[i]) || line[i] == '@')) ++i;
  std::vector<std::string> w = words_of(line.substr(i));
  size_t k = 0;
  bool conditional = false;
  while (k < w.size() && upper(w[k]) == "IF") {
    conditional = true;
    ++k;
    if (k < w.size() && upper(w[k]) == "NOT") ++k;
    if (k < w.size() && (upper(w[k]) == "ERRORLEVEL" || upper(w[k]) == "EXIST")) {
      k += 2;
      continue;
    }
    // string==string, the == inside a word or a word of its own
    while (k < w.size() && w[k].find("==") == std::string::npos) ++k;
    if (k < w.size()) {
      bool open_end = w[k].size() >= 2 && w[k].compare(w[k].size() - 2, 2, "==") == 0;
      k += open_end ? 2 : 1;
    }
  }
  if (k >= w.size()) return flow;
  std::string command = upper(w[k]);
  if (command == "GOTO") {
    flow.has_goto = true;
    flow.jumps = !conditional;
    // The label is the rest of the line's first word after GOTO.
    flow.target = k + 1 < w.size() ? goto_target(w[k + 1]) : "";
  } else if (command == "EXIT") {
    flow.jumps = !conditional;
  }
  return flow;
}

std::string quote(const std::string& sjis_text) {
  std::string out = sjis_to_utf8(sjis_text);
  for (char& c : out)
    if ((unsigned char)c < 0x20 || c == 0x7F) c = '?';
  return out;
}

std::string number(long n) { return std::to_string(n); }

std::string grouped(long n) {
  std::string s = std::to_string(n), out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && (s.size() - i) % 3 == 0) out += ',';
    out += s[i];
  }
  return out;
}

// --- the checks ------------------------------------------------------------

class Checker {
 public:
  explicit Checker(const CheckRequest& r) : request(r), bytes(r.contents) {}

  CheckStatus run(std::string* report);

 private:
  const CheckRequest& request;
  const std::string& bytes;
  std::vector<Finding> findings;
  std::vector<Line> lines;
  size_t ctrl_z = std::string::npos;
  std::set<long> pick_lines;  // page titles and the option line: labels of pick's own
  std::string memory_summary;

  void add(long line, Kind kind, std::vector<std::string> args = {}) {
    findings.push_back({line, kind, std::move(args)});
  }

  void check_bytes();
  void check_core(uint8_t code);
  void check_flow();
  void check_layout();
  void check_memory();
  std::string format(const Finding& f) const;
};

void Checker::check_bytes() {
  ctrl_z = bytes.find('\x1A');
  size_t end = ctrl_z == std::string::npos ? bytes.size() : ctrl_z;
  lines = split_lines(bytes, end);
  if (ctrl_z != std::string::npos) {
    std::vector<Line> after = split_lines(bytes.substr(ctrl_z + 1), bytes.size() - ctrl_z - 1);
    long lost = 0;
    for (const Line& l : after)
      if (l.text.find_first_not_of(" \t\r\x1A") != std::string::npos) ++lost;
    long line = (long)std::count(bytes.begin(), bytes.begin() + (long)ctrl_z, '\n') + 1;
    if (lost > 0) add(line, CTRL_Z_INSIDE, {number(lost)});
  }

  if (looks_like_utf8(bytes.substr(0, end))) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& t = lines[i].text;
      size_t k = 0;
      while (k < t.size() && (unsigned char)t[k] < 0x80) ++k;
      if (k < t.size()) {
        add((long)i + 1, UTF8_TEXT, {t.substr(k, std::min<size_t>(t.size() - k, 24))});
        break;
      }
    }
  } else {
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& t = lines[i].text;
      for (size_t k = 0; k < t.size(); ++k) {
        unsigned char b = (unsigned char)t[k];
        if (sjis_lead(b) && k + 1 < t.size() && sjis_second((unsigned char)t[k + 1])) {
          ++k;
          continue;
        }
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
        char hex[8];
        snprintf(hex, sizeof hex, "%02Xh", b);
        add((long)i + 1, NOT_SJIS, {hex, number((long)k + 1)});
        break;
      }
    }
  }

  long lf_only = 0, first_lf_only = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    size_t stop = l.start + l.text.size();
    if (l.lf && (stop == 0 || bytes[stop] != '\r')) {
      if (lf_only++ == 0) first_lf_only = (long)i + 1;
    }
    size_t cr = l.text.find('\r');
    if (cr != std::string::npos) add((long)i + 1, CR_ONLY);
  }
  if (lf_only > 0) add(first_lf_only, LF_ONLY, {number(lf_only)});
  if (!lines.empty() && !lines.back().lf && ctrl_z == std::string::npos)
    add((long)lines.size(), NO_LAST_LINE_END);

  for (size_t i = 0; i < lines.size(); ++i) {
    std::string label;
    if (label_of(lines[i].text, &label)) continue;  // COMMAND.COM skips a label line whole
    if (lines[i].text.size() > 127) add((long)i + 1, LONG_LINE, {number((long)lines[i].text.size())});
  }
}

// The entries of the menu in order, with their lines.
struct MenuEntryAt {
  MenuEntry* entry;
  MenuPage* page;
  long line;
  long number;  // from 1
};

std::vector<MenuEntryAt> menu_entries(const std::vector<Line>& lines) {
  std::vector<MenuEntryAt> all;
  long n = 0;
  for (MenuPage* p : ring_pages())
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next)
      all.push_back({e, p, e->batch_position > 0 ? line_of(lines, e->batch_position - 1) : 1, ++n});
  return all;
}

// The text after the marker of a title line as pick reads it.
std::string title_in_line(const std::string& text, const std::string& marker) {
  std::string t;
  for (char c : text)
    if (c != '\r') t += c;
  size_t i = 0;
  while (i < t.size() && is_blank(t[i])) ++i;
  return i + marker.size() <= t.size() ? t.substr(i + marker.size()) : "";
}

// True when a word list was handed out between two points of the trace: the
// option line's words are split there.
bool allocates_words(size_t from, size_t to) {
  for (size_t i = from; i < to && i < traced.size(); ++i)
    if (!traced[i].release && traced[i].size == WORD_SLOTS * sizeof(char*)) return true;
  return false;
}

void Checker::check_core(uint8_t code) {
  std::vector<MenuEntryAt> entries = menu_entries(lines);
  // What every line did, from the model before and after it.
  long pending_title = 0;  // the line of the current page's title while it has no entries
  std::string pending_text;
  for (size_t k = 0; k + 1 < snapshots.size(); ++k) {
    const LineSnapshot& a = snapshots[k];
    const LineSnapshot& b = snapshots[k + 1];
    long line = line_of(lines, (size_t)a.offset);
    if (b.entries > a.entries) {
      MenuEntry* e = b.entries <= (long)entries.size() ? entries[(size_t)b.entries - 1].entry : nullptr;
      if (b.pages > a.pages && a.page != nullptr && !a.page_title_text.empty()) {
        add(line, PAGE_SPLIT,
            {quote(a.page_title_text), number(a.entries_on_page), number(settings.rows),
             number(settings.columns), e != nullptr ? quote(e->title) : ""});
      }
      // A title cut by its width.
      if (e != nullptr && (size_t)line <= lines.size()) {
        std::string whole = title_in_line(lines[line - 1].text, a.title_marker);
        if (whole.size() > strlen(e->title))
          add(line, TITLE_CUT, {number((long)strlen(e->title)), quote(e->title)});
      }
      pending_title = 0;
    } else if (allocates_words(a.blocks, b.blocks)) {
      pick_lines.insert(line);  // the option line
    } else if (b.blocks > a.blocks) {  // a page title: a new page, or a new title for this one
      pick_lines.insert(line);
      if (b.pages == a.pages && pending_title != 0)
        add(pending_title, EMPTY_PAGE_TITLE, {pending_text});
      const std::string& title = b.page_title_text;
      pending_title = !title.empty() ? line : 0;
      pending_text = quote(title);
      if ((size_t)line <= lines.size()) {
        std::string whole = title_in_line(lines[line - 1].text, a.page_marker);
        if (whole.size() > title.size())
          add(line, PAGE_TITLE_CUT, {number((long)title.size()), quote(title)});
      }
    }
  }
  const std::string& err = stderr_bytes();
  std::string message = err.substr(0, err.find('\r'));
  long last_line = snapshots.empty() ? 0 : line_of(lines, (size_t)snapshots.back().offset);
  bool at_end = !snapshots.empty() && (size_t)snapshots.back().offset >= (ctrl_z == std::string::npos ? bytes.size() : ctrl_z);
  switch (code) {
    case 0:
    case KEYS_RAN_OUT:
      if (pending_title != 0 && at_end) add(pending_title, EMPTY_PAGE_TITLE, {pending_text});
      break;
    case 1:
      // Refused in the option line, or before the file was read.
      if (!at_end && !snapshots.empty()) pick_lines.insert(last_line);
      add(!at_end && !snapshots.empty() ? last_line : 0, OPTION_REFUSED, {quote(message)});
      break;
    case 2:
      add(0, NO_TITLES, {quote(settings.title_marker)});
      break;
    default:
      add(at_end ? 0 : last_line, PICK_ENDS, {number(code), quote(message)});
      break;
  }
}

void Checker::check_flow() {
  std::vector<MenuEntryAt> entries = menu_entries(lines);
  std::set<long> entry_lines;
  for (const MenuEntryAt& e : entries) entry_lines.insert(e.line);

  // Labels, the first of each name, and every GOTO.
  std::map<std::string, long> labels;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (!label_of(lines[i].text, &name)) continue;
    std::string key = label_key(name);
    auto it = labels.find(key);
    if (it == labels.end()) {
      labels[key] = (long)i + 1;
    } else if (pick_lines.count((long)i + 1) == 0 && pick_lines.count(it->second) == 0 &&
               !key.empty()) {
      add((long)i + 1, TWO_LABELS, {quote(name), number(it->second)});
    }
  }
  std::vector<Flow> flows(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (label_of(lines[i].text, &name) || entry_lines.count((long)i + 1) > 0) continue;
    flows[i] = flow_of(lines[i].text);
    const Flow& f = flows[i];
    if (f.has_goto && f.target.find('%') == std::string::npos && labels.count(f.target) == 0)
      add((long)i + 1, NO_LABEL, {quote(f.target)});
  }

  // Each entry's commands must end before the next entry's title.
  for (size_t k = 0; k + 1 < entries.size(); ++k) {
    long from = entries[k].line, to = entries[k + 1].line;
    bool ends = false;
    for (long n = from + 1; n < to && !ends; ++n) ends = flows[(size_t)n - 1].jumps;
    if (!ends && to > from)
      add(from, RUNS_ON, {quote(entries[k].entry->title), quote(entries[k + 1].entry->title), number(to)});
  }
}

// Where an entry stands: its cursor address, "\e[row;colH".
bool entry_place(const MenuEntry* e, long* row, long* column) {
  return e->cursor_address != nullptr && sscanf(e->cursor_address, "\x1b[%ld;%ldH", row, column) == 2;
}

void Checker::check_layout() {
  long page_number = 0;
  for (MenuPage* p : ring_pages()) {
    ++page_number;
    struct Placed {
      MenuEntry* e;
      long row, column;
    };
    std::vector<Placed> placed;
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next) {
      long row, column;
      if (!entry_place(e, &row, &column)) return;  // not laid out: pick ended before its menu
      placed.push_back({e, row, column});
    }
    long line_of_entry = 0;
    for (const Placed& a : placed) {
      line_of_entry = line_of(lines, a.e->batch_position > 0 ? a.e->batch_position - 1 : 0);
      std::string page = number(page_number);
      if (a.row > 25 || a.row < 1) {
        add(line_of_entry, BELOW_SCREEN, {page, quote(a.e->title), number(a.row)});
        continue;
      }
      if (a.column + a.e->width - 1 > 80) {
        add(line_of_entry, PAST_RIGHT_EDGE, {page, quote(a.e->title)});
        continue;
      }
      for (const Placed& b : placed) {
        if (b.row == a.row && b.column > a.column && b.column < a.column + a.e->width) {
          add(line_of_entry, OVERLAPS, {page, quote(a.e->title), number(a.e->width), quote(b.e->title)});
          break;
        }
      }
    }
  }
}

void Checker::check_memory() {
  std::vector<MenuEntryAt> entries = menu_entries(lines);
  // The entry each block of the menu belongs to: a record and its title to
  // their entry, a string of the layout to the first entry that uses it
  // (entries in its place on later pages share it), a page's label to the
  // page's first entry.
  std::map<const void*, long> owner;
  std::set<const void*> laid_out;  // the layout's blocks
  std::map<const void*, HeapEvent::Kind> records;
  for (const MenuEntryAt& e : entries) {
    owner[e.entry] = e.number;
    records[e.entry] = HeapEvent::ENTRY;
  }
  long first = 1;
  for (MenuPage* p : ring_pages()) {
    records[p] = HeapEvent::PAGE;
    if (p->label != nullptr) {
      owner.emplace(p->label, first);
      laid_out.insert(p->label);
    }
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next, ++first) {
      for (const char* text : {e->cursor_address, e->cursor_mark, e->plain_mark}) {
        if (text == nullptr) continue;
        owner.emplace(text, first);
        laid_out.insert(text);
      }
    }
  }
  for (MenuEntry* e = name_list.next; e != nullptr; e = e->next) records[e] = HeapEvent::ENTRY;
  // pick copies the batch file's name as the interpreter holds it: on DOS
  // that is the file's own name, not the host's path to it.
  const std::string& host_name = request.machine.batch_name;
  size_t base = host_name.find_last_of("/\\");
  uint16_t dos_name_bytes =
      (uint16_t)(host_name.size() - (base == std::string::npos ? 0 : base + 1) + 1);

  // The blocks alive at the end, by their host address.
  std::map<void*, size_t> live;
  for (size_t i = 0; i < traced.size(); ++i) {
    if (traced[i].release) {
      live.erase(traced[i].block);
    } else {
      live[traced[i].block] = i;
    }
  }
  std::map<size_t, void*> live_at;
  for (auto& l : live) live_at[l.second] = l.first;

  std::vector<HeapEvent> events;
  std::vector<long> owners;         // by event: the entry it belongs to, or 0
  std::vector<bool> layout_events;  // by event: a block of the layout
  auto push = [&](const HeapEvent& e, long entry, bool layout) {
    events.push_back(e);
    owners.push_back(entry);
    layout_events.push_back(layout);
  };
  // DOS's environment lookup keeps a lasting copy of the value; the
  // simulated one hands out the host's.
  const char* value = nullptr;
  if (request.machine.environment_from_process) {
    value = getenv(program_key);
  } else {
    auto it = request.machine.environment.find(program_key);
    if (it != request.machine.environment.end()) value = it->second.c_str();
  }
  if (value != nullptr)
    push({HeapEvent::TEXT, false, (size_t)-1, (uint16_t)(strlen(value) + 1), true}, 0, false);
  std::map<void*, size_t> open;  // host address -> block number
  for (size_t i = 0; i < traced.size(); ++i) {
    const TracedBlock& t = traced[i];
    if (t.release) {
      auto it = open.find(t.block);
      if (it == open.end()) continue;
      push({HeapEvent::TEXT, true, it->second, 0, false}, 0, false);
      open.erase(it);
      continue;
    }
    open[t.block] = i;
    HeapEvent e = {HeapEvent::TEXT, false, i, t.size, t.lasting};
    long entry = 0;
    bool layout = false;
    auto l = live_at.find(i);
    if (l != live_at.end()) {
      void* p = l->second;
      auto r = records.find(p);
      if (r != records.end()) e.kind = r->second;
      // An entry's title lies in its record's block.
      if (e.kind == HeapEvent::ENTRY) e.bytes = (uint16_t)(t.size - sizeof(MenuEntry));
      auto o = owner.find(p);
      if (o != owner.end()) entry = o->second;
      layout = laid_out.count(p) != 0;
      if (!t.lasting && t.size == host_name.size() + 1 &&
          memcmp(p, host_name.c_str(), t.size) == 0)
        e.bytes = dos_name_bytes;
    } else if (t.size == sizeof(MenuPage)) {
      e.kind = HeapEvent::PAGE;  // a page dropped at the end
    } else if (t.size == WORD_SLOTS * sizeof(char*)) {
      e.kind = HeapEvent::WORDS;
    }
    push(e, entry, layout);
  }

  std::string summary;
  for (size_t b = 0; b < DOS_BUILD_COUNT; ++b) {
    const DosBuild& build = DOS_BUILDS[b];
    HeapOutcome o = replay_heap(build, events);
    if (!summary.empty()) summary += ", ";
    if (o.fits) {
      summary += std::string(build.name) + " " + grouped((long)o.peak) + "/" + grouped((long)o.room);
      continue;
    }
    // The block that did not fit tells the entry, or the last block before
    // it that belongs to one: the entry after that one was next.
    size_t failed = o.failed_event;
    bool reading = !layout_events[failed];
    long at = owners[failed];
    if (at == 0) {
      for (size_t i = 0; i < failed; ++i)
        if (owners[i] > 0) at = owners[i];
      at += 1;
    }
    if (at > (long)entries.size()) at = (long)entries.size();  // after the last one
    long line = at > 0 ? entries[(size_t)at - 1].line : 0;
    add(line, reading ? OUT_OF_MEMORY_READING : OUT_OF_MEMORY_PLACING,
        {build.name, number(at), number((long)entries.size()), grouped((long)o.room)});
    summary += std::string(build.name) + " >" + grouped((long)o.room);
  }
  memory_summary = summary;
}

std::string fill(const char* pattern, const std::vector<std::string>& args) {
  std::string out;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      size_t n = (size_t)(p[1] - '1');
      if (n < args.size()) out += args[n];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string Checker::format(const Finding& f) const {
  const Texts& t = TEXTS[f.kind];
  bool ja = request.japanese;
  std::string where = request.path + ":" + (f.line > 0 ? number(f.line) + ":" : "");
  std::string severity = t.severity == ERROR ? (ja ? "エラー" : "error") : (ja ? "警告" : "warning");
  return where + " " + severity + ": " + fill(ja ? t.reason_ja : t.reason, f.args) +
         (ja ? "。" : "; ") + fill(ja ? t.todo_ja : t.todo, f.args) + (ja ? "。" : "") + "\n";
}

CheckStatus Checker::run(std::string* report) {
  check_bytes();
  uint8_t code = run_core(request.machine);
  check_core(code);
  check_flow();
  if (code == 0 || code == KEYS_RAN_OUT) {
    check_layout();
    check_memory();
  }
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  long errors = 0, warnings = 0;
  report->clear();
  for (const Finding& f : findings) {
    (TEXTS[f.kind].severity == ERROR ? errors : warnings) += 1;
    *report += format(f);
  }
  long entry_count = 0, page_total = 0;
  for (MenuPage* p : ring_pages()) {
    if (p->entries.next != nullptr) ++page_total;
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next) ++entry_count;
  }
  bool ja = request.japanese;
  std::string closing = request.path + ": ";
  if (ja) {
    closing += number(page_total) + " ページ、" + number(entry_count) + " 項目";
    if (!memory_summary.empty()) closing += "、ヒープ（使用量/容量）" + memory_summary;
    closing += "; エラー " + number(errors) + "、警告 " + number(warnings) + "\n";
  } else {
    closing += number(page_total) + (page_total == 1 ? " page, " : " pages, ") + number(entry_count) +
               (entry_count == 1 ? " entry" : " entries");
    if (!memory_summary.empty()) closing += "; heap bytes used/there: " + memory_summary;
    closing += "; " + number(errors) + (errors == 1 ? " error, " : " errors, ") + number(warnings) +
               (warnings == 1 ? " warning\n" : " warnings\n");
  }
  *report += closing;
  return errors > 0 ? CHECK_ERRORS : warnings > 0 ? CHECK_WARNINGS : CHECK_CLEAN;
}

}  // namespace

CheckStatus check_batch_file(const CheckRequest& request, std::string* report) {
  Checker checker(request);
  return checker.run(report);
}

bool japanese_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (value != nullptr && value[0] != '\0') return strncmp(value, "ja", 2) == 0;
  }
  return false;
}

}  // namespace sim
