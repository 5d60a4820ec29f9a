// A small JSON reader, enough for the scenario files, and the scenario
// fields the C++ runners use. Texts that stand for bytes (batch_text,
// stdout, ...) are Latin-1: each character U+0000 to U+00FF is one byte.
#include "tests/scenario_table.h"

#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "pick-sim/batch_text.h"

namespace scenario_table {

namespace {

struct Value {
  enum Kind { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } kind = NUL;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<Value> items;
  std::vector<std::pair<std::string, Value>> fields;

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

bool known(const std::string& name, const char* const* list, size_t n) {
  return std::find(list, list + n, name) != list + n;
}

// A text field as bytes; false (and the scenario's error) when it is no text.
bool bytes_of(const Value* v, const char* what, std::string* out, Scenario* s) {
  if (v->kind == Value::STRING && latin1(v->text, out)) return true;
  s->error = std::string(what) + ": not a text of Latin-1 characters";
  return false;
}

void read_scenario(const std::string& dir, const std::string& file, Scenario* s) {
  s->file = dir + "/" + file;
  s->name = file.substr(0, file.size() - 5);
  Value doc;
  Reader reader(read_whole(s->file));
  if (!reader.document(&doc) || doc.kind != Value::OBJECT) {
    s->error = reader.error().empty() ? "not a JSON object" : reader.error();
    return;
  }
  // A field that no runner here knows would be left out without a word.
  for (const auto& f : doc.fields)
    if (!known(f.first, FIELDS, sizeof FIELDS / sizeof *FIELDS)) {
      s->error = "unknown field " + f.first;
      return;
    }
  const Value* e = doc.field("expect");
  if (e != nullptr)
    for (const auto& f : e->fields)
      if (!known(f.first, EXPECTATIONS, sizeof EXPECTATIONS / sizeof *EXPECTATIONS)) {
        s->error = "unknown field expect." + f.first;
        return;
      }

  s->batch_name = "MENU.BAT";
  if (const Value* b = doc.field("batch")) {
    s->batch = read_whole(dir + "/" + b->text);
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
  if (const Value* t = doc.field("tail")) {
    if (!bytes_of(t, "tail", &s->tail, s)) return;
  }
  if (const Value* d = doc.field("dos")) s->dos_major = atoi(d->text.c_str());
  if (const Value* k = doc.field("keys")) s->keys = k->text;
  if (const Value* v = doc.field("batch_absent")) s->batch_absent = v->boolean;
  if (const Value* v = doc.field("interrupt")) s->interrupt = v->text;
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
  if (const Value* a = doc.field("at"))
    s->at = (long)a->number;
  else
    s->at = s->batch_absent ? 0 : sim::find_program_line(s->batch, "C:\\PICK.EXE");
  if (!sim::offset_after_line(s->batch, s->at, &s->position))
    s->position = (uint32_t)s->batch.size();

  if (e == nullptr) return;
  if (const Value* v = e->field("exit_code")) {
    s->has_exit_code = true;
    s->exit_code = (int)v->number;
  }
  if (const Value* v = e->field("batch_position")) {
    s->has_batch_position = true;
    s->batch_position = (uint32_t)v->number;
  }
  if (const Value* v = e->field("stdout")) {
    s->has_stdout = true;
    if (!bytes_of(v, "expect.stdout", &s->stdout_text, s)) return;
  }
  if (const Value* v = e->field("stderr")) {
    s->has_stderr = true;
    if (!bytes_of(v, "expect.stderr", &s->stderr_text, s)) return;
  }
  if (const Value* v = e->field("console_has")) {
    for (const Value& item : v->items) {
      s->console_has.push_back("");
      if (!bytes_of(&item, "expect.console_has", &s->console_has.back(), s)) return;
    }
  }
  if (const Value* v = e->field("continues_with")) {
    s->has_continues_with = true;
    s->continues = v->kind != Value::NUL;
    if (s->continues && !bytes_of(v, "expect.continues_with", &s->continues_with, s)) return;
  }
}

}  // namespace

std::vector<std::string> pick_sim_options(const Scenario& s) {
  std::vector<std::string> args = {"--tail", s.tail, "--dos", std::to_string(s.dos_major),
                                   "--at", std::to_string(s.at)};
  if (!s.keys.empty()) args.insert(args.end(), {"--keys", s.keys});
  if (!s.interrupt.empty()) args.insert(args.end(), {"--interrupt", s.interrupt});
  if (!s.fault.empty()) args.insert(args.end(), {"--fault", s.fault});
  if (!s.read_fault.empty())
    args.insert(args.end(), {"--fault", s.read_fault, "--reads-before-fault",
                             std::to_string(s.reads_before_fault)});
  if (s.dos330_block) args.push_back("--dos330-block");
  if (s.sim_heap >= 0) args.insert(args.end(), {"--heap", std::to_string(s.sim_heap)});
  args.insert(args.end(), {"--", s.batch_name});
  return args;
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
  std::vector<Scenario> out(files.size());
  for (size_t i = 0; i < files.size(); ++i) read_scenario(dir, files[i], &out[i]);
  return out;
}

}  // namespace scenario_table
