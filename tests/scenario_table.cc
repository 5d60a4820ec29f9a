// A small JSON reader, enough for the scenario files, the scenarios as
// every runner needs them, and the verdict on a run. Texts that stand for
// bytes (batch_text, stdout, ...) are Latin-1: each character U+0000 to
// U+00FF is one byte.
#include "tests/scenario_table.h"

#include <ctype.h>
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "check/batch_text.h"
#include "pick-sim/cli.h"
#include "pick-sim/report.h"

namespace scenario_table {

namespace {

struct Value {
  enum Kind { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } kind = NUL;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<Value> items;
  std::vector<std::pair<std::string, Value>> fields;
  size_t from = 0, to = 0;  // where the value stands in the document

  const Value* field(const std::string& name) const {
    for (const auto& f : fields)
      if (f.first == name) return &f.second;
    return nullptr;
  }
};

class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  bool document(Value* v) {
    if (!value(v)) return false;
    blanks();
    return at_ == s_.size() || fail("text after the value");
  }
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at byte " + std::to_string(at_);
    return false;
  }
  void blanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' ||
                               s_[at_] == '\t'))
      ++at_;
  }
  bool word(const char* w) {
    size_t n = std::char_traits<char>::length(w);
    if (s_.compare(at_, n, w) != 0) return false;
    at_ += n;
    return true;
  }
  bool value(Value* v) {
    blanks();
    v->from = at_;
    bool ok = one_value(v);
    v->to = at_;
    return ok;
  }
  bool one_value(Value* v) {
    if (at_ >= s_.size()) return fail("a value missing");
    char c = s_[at_];
    if (c == '{') return object(v);
    if (c == '[') return array(v);
    if (c == '"') {
      v->kind = Value::STRING;
      return string(&v->text);
    }
    if (word("true") || word("false")) {
      v->kind = Value::BOOL;
      v->boolean = s_[at_ - 1] == 'e' && s_[at_ - 2] == 'u';
      return true;
    }
    if (word("null")) return true;
    const char* start = s_.c_str() + at_;
    char* end;
    v->number = strtod(start, &end);
    if (end == start) return fail("no JSON value");
    v->kind = Value::NUMBER;
    at_ += end - start;
    return true;
  }
  bool object(Value* v) {
    v->kind = Value::OBJECT;
    ++at_;
    blanks();
    if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
    for (;;) {
      blanks();
      std::string name;
      if (at_ >= s_.size() || s_[at_] != '"' || !string(&name)) return fail("a field name missing");
      blanks();
      if (at_ >= s_.size() || s_[at_++] != ':') return fail("':' missing");
      v->fields.push_back({name, Value()});
      if (!value(&v->fields.back().second)) return false;
      blanks();
      if (at_ < s_.size() && s_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
      return fail("',' or '}' missing");
    }
  }
  bool array(Value* v) {
    v->kind = Value::ARRAY;
    ++at_;
    blanks();
    if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
    for (;;) {
      v->items.push_back(Value());
      if (!value(&v->items.back())) return false;
      blanks();
      if (at_ < s_.size() && s_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
      return fail("',' or ']' missing");
    }
  }
  static void put_utf8(unsigned code, std::string* out) {
    if (code < 0x80) {
      *out += (char)code;
    } else if (code < 0x800) {
      *out += (char)(0xC0 | code >> 6);
      *out += (char)(0x80 | (code & 0x3F));
    } else {
      *out += (char)(0xE0 | code >> 12);
      *out += (char)(0x80 | (code >> 6 & 0x3F));
      *out += (char)(0x80 | (code & 0x3F));
    }
  }
  bool string(std::string* out) {
    ++at_;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (at_ >= s_.size()) break;
      char e = s_[at_++];
      switch (e) {
        case '"': case '\\': case '/': *out += e; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'u': {
          if (at_ + 4 > s_.size()) return fail("a short \\u escape");
          char* end;
          std::string hex = s_.substr(at_, 4);
          unsigned code = (unsigned)strtoul(hex.c_str(), &end, 16);
          if (*end != '\0') return fail("a bad \\u escape");
          at_ += 4;
          put_utf8(code, out);
          break;
        }
        default: return fail("an unknown escape");
      }
    }
    if (at_ >= s_.size()) return fail("an unended string");
    ++at_;
    return true;
  }

  const std::string s_;
  size_t at_ = 0;
  std::string error_;
};

// UTF-8 text whose characters are all below U+0100 as those bytes.
bool latin1(const std::string& utf8, std::string* bytes) {
  bytes->clear();
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = (unsigned char)utf8[i];
    if (c < 0x80) {
      *bytes += (char)c;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      *bytes += (char)(((c & 3) << 6) | ((unsigned char)utf8[++i] & 0x3F));
    } else {
      return false;
    }
  }
  return true;
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const FIELDS[] = {
    "description", "batch",           "batch_text", "batch_repeat", "batch_absent",
    "batch_name",  "at",              "tail",       "dos",          "keys",
    "interrupt",   "stdin",           "env",        "bare_env",     "fault",
    "read_fault",  "reads_before_fault", "batch_layout", "sim_heap", "dos_break_before",
    "expect",      "expect_dos",      "pc98"};
const char* const EXPECTATIONS[] = {"exit_code", "batch_position", "stdout",
                                    "stderr",    "console_has",    "continues_with"};
// What the PC-9800 harness can give a run: the batch file, the tail and the
// keys, pressed on the machine's own keyboard.
const char* const PC98_FIELDS[] = {"description", "batch",      "batch_name", "tail",
                                   "keys",        "expect",     "expect_dos", "pc98"};

template <size_t N>
bool known(const std::string& name, const char* const (&list)[N]) {
  return std::find(list, list + N, name) != list + N;
}

// A text field as bytes; false (and the scenario's error) when it is no text.
bool bytes_of(const Value* v, const char* what, std::string* out, Scenario* s) {
  if (v->kind == Value::STRING && latin1(v->text, out)) return true;
  s->error = std::string(what) + ": not a text of Latin-1 characters";
  return false;
}

// A field that no runner knows would be left out without a word; a PC-9800
// scenario must have what the harness checks, and nothing it cannot give.
bool fields_known(const Value& doc, Scenario* s) {
  for (const auto& f : doc.fields) {
    s->fields.push_back(f.first);
    if (!known(f.first, FIELDS)) {
      s->error = "unknown field " + f.first;
      return false;
    }
  }
  const Value* e = doc.field("expect");
  if (e != nullptr)
    for (const auto& f : e->fields)
      if (!known(f.first, EXPECTATIONS)) {
        s->error = "unknown field expect." + f.first;
        return false;
      }
  const Value* pc98 = doc.field("pc98");
  if (pc98 == nullptr) return true;
  std::string other;
  for (const auto& f : doc.fields)
    if (!known(f.first, PC98_FIELDS)) other += (other.empty() ? "" : ", ") + f.first;
  const Value* title = pc98->field("cursor_title");
  if (!other.empty() || doc.field("batch") == nullptr || title == nullptr ||
      title->kind != Value::STRING ||
      e == nullptr || e->field("exit_code") == nullptr || e->field("batch_position") == nullptr) {
    s->error = "a PC-98 scenario needs batch, pc98.cursor_title, expect.exit_code and "
               "expect.batch_position, and nothing of " + (other.empty() ? "the rest" : other);
    return false;
  }
  return true;
}

void read_batch(const Value& doc, const std::string& folder, Scenario* s) {
  s->batch_name = "MENU.BAT";
  if (const Value* b = doc.field("batch")) {
    std::string path = !b->text.empty() && b->text[0] == '/' ? b->text : folder + "/" + b->text;
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
      s->error = "batch: cannot read " + path;
      return;
    }
    s->batch = read_whole(path);
    std::string base = b->text.substr(b->text.rfind('/') + 1);
    s->batch_name.clear();
    for (char c : base) s->batch_name += (char)toupper((unsigned char)c);
  } else if (const Value* t = doc.field("batch_text")) {
    if (!bytes_of(t, "batch_text", &s->batch, s)) return;
  }
  if (const Value* r = doc.field("batch_repeat")) {
    std::string line, after;
    const Value* count = r->field("count");
    if (r->field("line") == nullptr || count == nullptr ||
        !bytes_of(r->field("line"), "batch_repeat.line", &line, s))
      return;
    if (r->field("after") != nullptr && !bytes_of(r->field("after"), "batch_repeat.after", &after, s))
      return;
    size_t d = line.find("%d");
    for (int n = 1; n <= (int)count->number; ++n)
      s->batch += d == std::string::npos ? line
                                         : line.substr(0, d) + std::to_string(n) + line.substr(d + 2);
    s->batch += after;
  }
  if (const Value* n = doc.field("batch_name")) s->batch_name = n->text;
}

void read_expectations(const Value& e, Scenario* s) {
  if (const Value* v = e.field("exit_code")) {
    s->has_exit_code = true;
    s->exit_code = (int)v->number;
  }
  if (const Value* v = e.field("batch_position")) {
    s->has_batch_position = true;
    s->batch_position = (uint32_t)v->number;
  }
  if (const Value* v = e.field("stdout")) {
    s->has_stdout = true;
    if (!bytes_of(v, "expect.stdout", &s->stdout_text, s)) return;
  }
  if (const Value* v = e.field("stderr")) {
    s->has_stderr = true;
    if (!bytes_of(v, "expect.stderr", &s->stderr_text, s)) return;
  }
  if (const Value* v = e.field("console_has")) {
    for (const Value& item : v->items) {
      s->console_has.push_back("");
      if (!bytes_of(&item, "expect.console_has", &s->console_has.back(), s)) return;
    }
  }
  if (const Value* v = e.field("continues_with")) {
    s->has_continues_with = true;
    s->continues = v->kind != Value::NUL;
    if (s->continues && !bytes_of(v, "expect.continues_with", &s->continues_with, s)) return;
  }
}

// The scenario of doc, its batch file relative to folder; text is the
// document doc's spans point into.
void read_scenario(const Value& doc, const std::string& text, const std::string& folder,
                   Scenario* s) {
  if (doc.kind != Value::OBJECT) {
    s->error = "not a JSON object";
    return;
  }
  if (!fields_known(doc, s)) return;
  if (const Value* d = doc.field("description")) s->description = d->text;
  read_batch(doc, folder, s);
  if (!s->error.empty()) return;
  if (const Value* t = doc.field("tail")) {
    if (!bytes_of(t, "tail", &s->tail, s)) return;
  }
  if (const Value* d = doc.field("dos")) {
    s->dos_major = atoi(d->text.c_str());
    size_t dot = d->text.find('.');
    s->dos_minor = dot == std::string::npos ? 0 : atoi(d->text.c_str() + dot + 1);
  }
  if (const Value* k = doc.field("keys")) {
    s->keys = k->text;
    std::vector<uint8_t> codes;
    std::vector<bool> together;
    if (!sim::parse_key_script(s->keys, &codes, &together, &s->error)) return;
  }
  if (const Value* v = doc.field("batch_absent")) s->batch_absent = v->boolean;
  if (const Value* v = doc.field("interrupt")) {
    s->interrupt = v->text;
    if (!sim::parse_interrupt(s->interrupt, &s->interrupt_number, &s->interrupt_answers,
                              &s->error))
      return;
  }
  if (const Value* v = doc.field("fault")) s->fault = v->text;
  if (const Value* v = doc.field("read_fault")) s->read_fault = v->text;
  if (const Value* v = doc.field("reads_before_fault")) s->reads_before_fault = (long)v->number;
  if (const Value* v = doc.field("batch_layout")) s->dos330_block = v->text == "3.30";
  if (const Value* v = doc.field("sim_heap")) s->sim_heap = (long long)v->number;
  if (const Value* v = doc.field("stdin")) {
    s->has_stdin = true;
    if (!bytes_of(v, "stdin", &s->stdin_bytes, s)) return;
  }
  if (const Value* v = doc.field("env")) {
    for (const auto& f : v->fields) {
      std::string name, value;
      if (!latin1(f.first, &name) || !bytes_of(&f.second, "env", &value, s)) return;
      s->env.push_back({name, value});
    }
  }
  if (const Value* v = doc.field("bare_env")) s->bare_env = v->boolean;
  if (const Value* v = doc.field("dos_break_before")) s->break_before = (int)v->number;
  // The line that runs PICK, as pick-sim finds it.
  if (const Value* a = doc.field("at"))
    s->at = (long)a->number;
  else
    s->at = s->batch_absent ? 0 : sim::find_program_line(s->batch, "C:\\PICK.EXE");
  if (!sim::offset_after_line(s->batch, s->at, &s->position))
    s->position = (uint32_t)s->batch.size();

  const auto span = [&](const char* field) {
    const Value* v = doc.field(field);
    return v == nullptr ? std::string() : text.substr(v->from, v->to - v->from);
  };
  s->expect_json = span("expect");
  s->expect_dos_json = span("expect_dos");
  s->pc98_json = span("pc98");
  if (const Value* e = doc.field("expect")) read_expectations(*e, s);
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Bytes as the failure lines show them: a JSON string of Latin-1
// characters, cut short when long.
std::string shown(const std::string& bytes) {
  const size_t LIMIT = 400;
  std::string utf8;
  for (size_t i = 0; i < bytes.size() && i < LIMIT; ++i) {
    unsigned char c = (unsigned char)bytes[i];
    if (c >= 0x80) utf8 += (char)(0xC0 | c >> 6);
    utf8 += (char)(c >= 0x80 ? 0x80 | (c & 0x3F) : c);
  }
  std::string out = sim::json_quote(utf8);
  if (bytes.size() > LIMIT) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

// The keys of the script, each the codes that arrive together.
std::vector<std::vector<uint8_t>> key_groups(const std::string& script) {
  std::vector<uint8_t> codes;
  std::vector<bool> together;
  std::string error;
  sim::parse_key_script(script, &codes, &together, &error);  // checked at load
  std::vector<std::vector<uint8_t>> groups;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i == 0 || i >= together.size() || !together[i]) groups.push_back({});
    groups.back().push_back(codes[i]);
  }
  return groups;
}

const uint8_t ESCAPE = 0x1B;
// In the host's key list: the first poll that finds the BIOS buffer empty
// passes without a key being fed (no BIOS word is FFFFh).
const uint16_t PAUSE = 0xFFFF;

// Whether the poll after this key finds nothing: it ends with ESC and
// another key follows, which is typed only after pick has looked for the
// rest of the ESC's key.
bool pause_after(const std::vector<std::vector<uint8_t>>& groups, size_t i) {
  return !groups[i].empty() && groups[i].back() == ESCAPE && i + 1 < groups.size();
}

// The BIOS keyboard words that make DOS function 06h give these codes: 0
// then a code is one extended key (scan code, no character).
std::vector<uint16_t> bios_words(const std::vector<uint8_t>& codes) {
  std::vector<uint16_t> words;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == 0 && i + 1 < codes.size())
      words.push_back((uint16_t)(codes[++i] << 8));
    else
      words.push_back(codes[i]);
  }
  return words;
}

// The host's key list: each key's BIOS words, fed together, and the pause
// after a key that ends with ESC (two polls when the ESC is an extended
// key's scan code, which DOS hands out from its own store).
std::vector<uint16_t> host_keys(const std::string& script) {
  std::vector<std::vector<uint8_t>> groups = key_groups(script);
  std::vector<uint16_t> words;
  for (size_t i = 0; i < groups.size(); ++i) {
    std::vector<uint16_t> own = bios_words(groups[i]);
    words.insert(words.end(), own.begin(), own.end());
    if (pause_after(groups, i)) words.insert(words.end(), own.back() == ESCAPE << 8 ? 2 : 1, PAUSE);
  }
  return words;
}

void put16(std::string* out, uint32_t value) {
  *out += (char)(value & 0xFF);
  *out += (char)(value >> 8 & 0xFF);
}

void put32(std::string* out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

uint8_t code_of(const std::string& name, const char* const* names, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (name == names[i]) return (uint8_t)(i + 1);
  return 0;
}

}  // namespace

const char* const MODE_NAMES[3] = {"plain", "spoil", "dos330"};

bool applies(const Scenario& s, Mode mode) {
  return mode != DOS330 || (s.dos_major == 3 && !s.dos330_block);
}

std::vector<std::string> pick_sim_options(const Scenario& s, Mode mode) {
  std::vector<std::string> args = {"--tail", s.tail, "--dos", std::to_string(s.dos_major),
                                   "--at", std::to_string(s.at)};
  if (!s.keys.empty()) args.insert(args.end(), {"--keys", s.keys});
  if (!s.interrupt.empty()) args.insert(args.end(), {"--interrupt", s.interrupt});
  if (!s.fault.empty()) args.insert(args.end(), {"--fault", s.fault});
  if (!s.read_fault.empty())
    args.insert(args.end(), {"--fault", s.read_fault, "--reads-before-fault",
                             std::to_string(s.reads_before_fault)});
  if (s.dos_major == 3 && (s.dos330_block || mode == DOS330)) args.push_back("--dos330-block");
  if (s.sim_heap >= 0) args.insert(args.end(), {"--heap", std::to_string(s.sim_heap)});
  args.insert(args.end(), {"--", s.batch_name});
  return args;
}

std::string environment_block(const Scenario& s) {
  // DOSBox gives every program COMSPEC (and mis-lays an empty environment).
  std::string env = s.bare_env ? "" : std::string("COMSPEC=C:\\COMMAND.COM") + '\0';
  for (const auto& e : s.env) env += e.first + "=" + e.second + '\0';
  return env + '\0';
}

std::string host_control(const Scenario& s, Mode mode, bool scripted_keys) {
  static const char* const FAULTS[] = {"no-interpreter", "no-signature", "no-batch",
                                       "foreign-owner", "z-block"};
  static const char* const READ_FAULTS[] = {"read-error", "stdin-read-error", "critical-error"};
  const std::vector<uint16_t> words = scripted_keys ? host_keys(s.keys) : std::vector<uint16_t>();
  const std::string env = environment_block(s);
  uint8_t modes = (mode == SPOIL ? 1 : 0) |
                  (s.dos_major == 3 && (s.dos330_block || mode == DOS330) ? 2 : 0);
  std::string out = "PKC1";
  out += (char)code_of(s.fault, FAULTS, 5);
  out += (char)(s.has_stdin ? 1 : 0);
  out += (char)s.break_before;
  out += (char)s.interrupt_number;
  put32(&out, s.position);
  put16(&out, (uint32_t)words.size());
  put16(&out, (uint32_t)s.interrupt_answers.size());
  put16(&out, (uint32_t)s.tail.size());
  put16(&out, (uint32_t)env.size());
  put16(&out, (uint32_t)s.batch_name.size());
  out += (char)modes;
  out += (char)code_of(s.read_fault, READ_FAULTS, 3);
  put16(&out, (uint32_t)s.reads_before_fault);
  out.append(6, '\0');
  for (uint16_t w : words) put16(&out, w);
  for (uint16_t a : s.interrupt_answers) put16(&out, a);
  return out + s.tail + env + s.batch_name;
}

std::vector<uint16_t> key_words(const Scenario& s) {
  std::vector<uint8_t> codes;
  for (const std::vector<uint8_t>& key : key_groups(s.keys))
    codes.insert(codes.end(), key.begin(), key.end());
  return bios_words(codes);
}

std::vector<int> key_polls(const Scenario& s) {
  std::vector<std::vector<uint8_t>> groups = key_groups(s.keys);
  std::vector<int> polls;
  for (size_t i = 0; i < groups.size(); ++i) {
    polls.insert(polls.end(), groups[i].begin(), groups[i].end());
    if (pause_after(groups, i)) polls.push_back(-1);
  }
  return polls;
}

std::vector<std::string> failures(const Scenario& s, const RunResult& run) {
  std::vector<std::string> out;
  if (s.has_exit_code && run.exit_code != s.exit_code)
    out.push_back("exit_code: " + std::to_string(run.exit_code) + ", expected " +
                  std::to_string(s.exit_code));
  if (s.has_batch_position && (!run.has_position || run.batch_position != s.batch_position))
    out.push_back("batch_position: " +
                  (run.has_position ? std::to_string(run.batch_position) : "none") +
                  ", expected " + std::to_string(s.batch_position));
  if (s.has_stdout && run.out != s.stdout_text)
    out.push_back("stdout: " + shown(run.out) + ", expected " + shown(s.stdout_text));
  if (s.has_stderr && run.err != s.stderr_text)
    out.push_back("stderr: " + shown(run.err) + ", expected " + shown(s.stderr_text));
  for (const std::string& text : s.console_has)
    if (run.console.find(text) == std::string::npos) out.push_back("console lacks " + shown(text));
  if (s.has_continues_with) {
    long line = 0;
    std::string text;
    bool continues = run.has_position && sim::line_at(s.batch, run.batch_position, &line, &text);
    if (continues != s.continues || (continues && text != s.continues_with))
      out.push_back("continues with " + (continues ? shown(text) : "the end of the file") +
                    ", expected " +
                    (s.continues ? shown(s.continues_with) : "the end of the file"));
  }
  return out;
}

Scenario load_file(const std::string& path) {
  Scenario s;
  s.file = path;
  std::string base = path.substr(path.rfind('/') + 1);
  s.name = base.size() > 5 && base.compare(base.size() - 5, 5, ".json") == 0
               ? base.substr(0, base.size() - 5)
               : base;
  std::ifstream probe(path, std::ios::binary);
  if (!probe) {
    s.error = "cannot read " + path;
    return s;
  }
  const std::string text = read_whole(path);
  Value doc;
  Reader reader(text);
  if (!reader.document(&doc)) {
    s.error = reader.error();
    return s;
  }
  read_scenario(doc, text, folder_of(path), &s);
  return s;
}

std::vector<Scenario> load_text(const std::string& json, const std::string& folder,
                                std::string* error) {
  Value doc;
  Reader reader(json);
  std::vector<Scenario> out;
  if (!reader.document(&doc) || doc.kind != Value::OBJECT) {
    *error = reader.error().empty() ? "not a JSON object of scenarios" : reader.error();
    return out;
  }
  for (const auto& f : doc.fields) {
    out.push_back(Scenario());
    out.back().name = f.first;
    out.back().file = "(" + f.first + ")";
    read_scenario(f.second, json, folder, &out.back());
  }
  return out;
}

bool read_results(const std::string& path, std::vector<std::pair<std::string, RunResult>>* runs,
                  std::vector<std::string>* scenarios, std::string* error) {
  Value doc;
  Reader reader(read_whole(path));
  if (!reader.document(&doc) || doc.kind != Value::OBJECT) {
    *error = reader.error().empty() ? "not a JSON object of runs" : reader.error();
    return false;
  }
  for (const auto& f : doc.fields) {
    const Value& r = f.second;
    const Value* scenario = r.field("scenario");
    const Value* code = r.field("exit_code");
    const Value* position = r.field("batch_position");
    RunResult run;
    Scenario unused;
    if (scenario == nullptr || code == nullptr || position == nullptr) {
      *error = f.first + ": scenario, exit_code or batch_position missing";
      return false;
    }
    for (const auto& text : {std::make_pair("stdout", &run.out), std::make_pair("stderr", &run.err),
                             std::make_pair("console", &run.console)}) {
      const Value* v = r.field(text.first);
      if (v != nullptr && !bytes_of(v, text.first, text.second, &unused)) {
        *error = f.first + ": " + unused.error;
        return false;
      }
    }
    run.exit_code = (int)code->number;
    run.has_position = position->kind == Value::NUMBER;
    run.batch_position = (uint32_t)position->number;
    runs->push_back({f.first, run});
    scenarios->push_back(scenario->text);
  }
  return true;
}

std::vector<Scenario> load_all() {
  const std::string dir = std::string(PICK_SOURCE_DIR) + "/tests/scenarios";
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) files.push_back(name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  std::vector<Scenario> out;
  for (const std::string& file : files) out.push_back(load_file(dir + "/" + file));
  return out;
}

}  // namespace scenario_table
