// pick-sim's command line: the simulator options, BATCHFILE and the words
// that become the program's command tail, and the key and interrupt scripts.
#include "pick-sim/cli.h"

#include <ctype.h>
#include <string.h>

namespace sim {

namespace {

// --help: this head, a paragraph of every option of OPTIONS, then the foot.
const char USAGE_HEAD[] =
    "Usage: pick-sim [SIMULATOR OPTIONS] BATCHFILE [WORD ...]\n"
    "Runs pick on a simulated MS-DOS machine whose command interpreter is\n"
    "executing BATCHFILE. The WORDs, each after one blank, are pick's\n"
    "command tail (cut at 127 bytes). The exit status is pick's exit code;\n"
    "pick-sim's own errors exit with 125.\n"
    "\n"
    "Simulator options (before BATCHFILE; --NAME VALUE or --NAME=VALUE):\n";

const char USAGE_FOOT[] =
    "\n"
    "Without --keys, when there is a terminal (standard input, or /dev/tty\n"
    "when standard input is redirected), the menu runs live in it, and pick-sim\n"
    "says at the end where the batch file goes on. Otherwise, when the program\n"
    "waits for a key that no script will deliver, pick-sim stops it with\n"
    "\"pick-sim: keys ran out\" and status 125.\n";

struct NamedKey {
  const char* name;
  uint8_t code;
  bool extended;  // sent as 0, then the code
};

const NamedKey NAMED_KEYS[] = {
    {"Enter", 0x0D, false}, {"Esc", 0x1B, false},      {"Space", 0x20, false},
    {"Tab", 0x09, false},   {"BS", 0x08, false},       {"Up", 0x48, true},
    {"Down", 0x50, true},   {"Left", 0x4B, true},      {"Right", 0x4D, true},
    {"PgUp", 0x49, true},   {"PgDn", 0x51, true},      {"CtrlLeft", 0x73, true},
    {"CtrlRight", 0x74, true},
};

struct Pc98Key {
  const char* name;
  char letter;  // sent after ESC
};

const Pc98Key PC98_KEYS[] = {
    {"F1", 'S'}, {"F2", 'T'}, {"F3", 'U'}, {"F4", 'V'}, {"F5", 'W'}, {"F6", 'E'},
    {"F7", 'J'}, {"F8", 'P'}, {"F9", 'Q'}, {"F10", 'Z'}, {"Ins", 'P'}, {"Del", 'D'},
};

bool same_ignoring_case(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

bool parse_key_token(const std::string& token, std::vector<uint8_t>* keys) {
  if (token.size() == 1 && token[0] > ' ' && token[0] < 0x7F) {
    keys->push_back((uint8_t)token[0]);
    return true;
  }
  if (token.size() == 2 && token[0] == '^') {
    uint8_t c = (uint8_t)toupper((unsigned char)token[1]);
    if (c >= 'A' && c <= '_') {
      keys->push_back((uint8_t)(c - 0x40));
      return true;
    }
    return false;
  }
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    long long value;
    if (!parse_number(token, 0, 255, &value)) return false;
    keys->push_back((uint8_t)value);
    return true;
  }
  for (const NamedKey& k : NAMED_KEYS) {
    if (same_ignoring_case(token, k.name)) {
      if (k.extended) keys->push_back(0);
      keys->push_back(k.code);
      return true;
    }
  }
  // The PC-9800's keys that send ESC and a letter, both bytes at once.
  for (const Pc98Key& k : PC98_KEYS) {
    if (same_ignoring_case(token, k.name)) {
      keys->push_back(0x1B);
      keys->push_back((uint8_t)k.letter);
      return true;
    }
  }
  return false;
}

bool parse_fault(const std::string& name, Machine* m) {
  static const struct {
    const char* name;
    Fault fault;
  } FAULTS[] = {
      {"none", Fault::none},
      {"no-interpreter", Fault::no_interpreter},
      {"no-signature", Fault::no_signature},
      {"no-batch", Fault::no_batch},
      {"foreign-owner", Fault::foreign_owner},
      {"z-block", Fault::z_block},
  };
  for (const auto& f : FAULTS) {
    if (name == f.name) {
      m->fault = f.fault;
      return true;
    }
  }
  if (name == "no-console") {
    m->console_reopen_fails = true;
    return true;
  }
  if (name == "no-tell") {
    m->tell_fails = true;
    return true;
  }
  // pick answers a critical error with Fail, so DOS fails the read.
  if (name == "read-error" || name == "critical-error") {
    m->file_reads_fail = true;
    return true;
  }
  if (name == "stdin-read-error") {
    m->stdin_reads_fail = true;
    return true;
  }
  return false;
}

}  // namespace

bool parse_number(const std::string& text, long long low, long long high, long long* value) {
  const char* p = text.c_str();
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  if (*p == '\0') return false;
  long long v = 0;
  for (; *p != '\0'; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') {
      digit = *p - '0';
    } else if (base == 16 && isxdigit((unsigned char)*p)) {
      digit = tolower((unsigned char)*p) - 'a' + 10;
    } else {
      return false;
    }
    v = v * base + digit;
    if (v > high) return false;
  }
  if (v < low) return false;
  *value = v;
  return true;
}

bool parse_key_script(const std::string& script, std::vector<uint8_t>* keys,
                      std::vector<bool>* together, std::string* error) {
  size_t i = 0;
  while (i < script.size()) {
    if (script[i] == ' ' || script[i] == ',' || script[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < script.size() && script[end] != ' ' && script[end] != ',' && script[end] != '\t')
      ++end;
    std::string token = script.substr(i, end - i);
    // One key: a token, or tokens joined by '+' (a '+' alone is that key).
    size_t first = keys->size();
    size_t part = 0;
    for (;;) {
      size_t plus = token.size() == 1 ? std::string::npos : token.find('+', part);
      std::string piece = token.substr(part, plus == std::string::npos ? plus : plus - part);
      if (!parse_key_token(piece, keys)) {
        *error = "--keys: unknown key \"" + token + "\"";
        return false;
      }
      if (plus == std::string::npos) break;
      part = plus + 1;
    }
    together->resize(first, false);
    for (size_t k = first; k < keys->size(); ++k) together->push_back(k > first);
    i = end;
  }
  return true;
}

std::string key_codes_line(const std::vector<uint8_t>& codes, const std::vector<bool>& together) {
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string line;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) line += i < together.size() && together[i] ? '+' : ' ';
    line += DIGITS[codes[i] >> 4];
    line += DIGITS[codes[i] & 15];
  }
  return line + "\n";
}

bool parse_interrupt(const std::string& text, uint8_t* number, std::vector<uint16_t>* answers,
                     std::string* error) {
  size_t equals = text.find('=');
  long long n;
  if (equals == std::string::npos || !parse_number(text.substr(0, equals), 1, 255, &n)) {
    *error = "--interrupt " + text + ": expected N=DX,DX,... with N from 1 to 255";
    return false;
  }
  *number = (uint8_t)n;
  std::string list = text.substr(equals + 1);
  size_t i = 0;
  while (i < list.size()) {
    size_t comma = list.find(',', i);
    if (comma == std::string::npos) comma = list.size();
    long long dx;
    if (!parse_number(list.substr(i, comma - i), 0, 0xFFFF, &dx)) {
      *error = "--interrupt " + text + ": \"" + list.substr(i, comma - i) +
               "\" is not a 16-bit value";
      return false;
    }
    answers->push_back((uint16_t)dx);
    i = comma + 1;
    if (comma + 1 == list.size()) {  // a trailing comma names nothing
      *error = "--interrupt " + text + ": empty value";
      return false;
    }
  }
  return true;
}

namespace {

// What the options of one command line have set so far.
struct Parse {
  Invocation* inv;
  bool tail_given;
};

// Applies an option's value (ignored by an option without one); on a bad
// value returns false with the message in error.
typedef bool (*ApplyOption)(Parse& p, const std::string& value, std::string* error);

struct OptionRow {
  const char* name;
  const char* argument;  // what --help calls its value; null: the option takes none
  const char* help;      // --help's text, its lines after the first indented
  ApplyOption apply;
};

bool number_option(const std::string& value, long long high, const char* expected,
                   long long* n, const char* name, std::string* error) {
  if (parse_number(value, 0, high, n)) return true;
  *error = std::string("--") + name + " " + value + ": expected " + expected;
  return false;
}

// The options in --help's order.
const OptionRow OPTIONS[] = {
    {"tail", "TEXT", "the raw command tail instead of the WORDs",
     [](Parse& p, const std::string& v, std::string*) {
       p.inv->machine.tail = v;
       p.tail_given = true;
       return true;
     }},
    {"program", "PATH", "argument 0 as DOS gives it (default C:\\PICK.EXE)",
     [](Parse& p, const std::string& v, std::string* error) {
       if (v.empty()) {
         *error = "--program needs a path";
         return false;
       }
       p.inv->machine.program = v;
       return true;
     }},
    {"dos", "N", "the DOS major version (default 5)",
     [](Parse& p, const std::string& v, std::string* error) {
       long long n;
       if (!number_option(v, 255, "a major version from 0 to 255", &n, "dos", error))
         return false;
       p.inv->machine.dos_version = (int)n;
       return true;
     }},
    {"at", "N",
     "line N of BATCHFILE ran pick: the batch position is\n"
     "the offset of line N+1 (default: the first line whose\n"
     "first word is the program's name; 0 when none);\n"
     "--at 0: position 0, BATCHFILE is not read by pick-sim",
     [](Parse& p, const std::string& v, std::string* error) {
       long long n;
       if (!number_option(v, 0x7FFFFFFF, "a line number", &n, "at", error)) return false;
       p.inv->at_line = (long)n;
       return true;
     }},
    {"fault", "NAME",
     "no-interpreter, no-signature, no-batch, foreign-owner,\n"
     "z-block (memory image); no-console (reopening standard\n"
     "input fails), no-tell (the file position cannot be told),\n"
     "read-error or critical-error (every read of a file pick\n"
     "opens fails), stdin-read-error (reading redirected\n"
     "standard input fails)",
     [](Parse& p, const std::string& v, std::string* error) {
       if (parse_fault(v, &p.inv->machine)) return true;
       *error = "--fault " + v +
                ": expected no-interpreter, no-signature, no-batch, foreign-owner, z-block, "
                "no-console, no-tell, read-error, critical-error or stdin-read-error";
       return false;
     }},
    {"reads-before-fault", "N",
     "reads of a stream that succeed before a read fault\n"
     "(default 0)",
     [](Parse& p, const std::string& v, std::string* error) {
       long long n;
       if (!number_option(v, 0x7FFFFFFF, "a number of reads", &n, "reads-before-fault", error))
         return false;
       p.inv->machine.reads_before_failure = (long)n;
       return true;
     }},
    {"dos330-block", nullptr, "DOS 3: the batch block as DOS 3.30 lays it out",
     [](Parse& p, const std::string&, std::string*) {
       p.inv->machine.dos330_block = true;
       return true;
     }},
    {"batch-args", "WORDS",
     "the batch file's own arguments, blank-separated: the\n"
     "DOS 3.30 block keeps them after its name, and their\n"
     "offsets in the words of %1 to %9",
     [](Parse& p, const std::string& v, std::string*) {
       std::vector<std::string>& words = p.inv->machine.batch_arguments;
       words.clear();
       for (size_t at = 0; at < v.size();) {
         size_t end = v.find(' ', at);
         if (end == std::string::npos) end = v.size();
         if (end > at) words.push_back(v.substr(at, end - at));
         at = end + 1;
       }
       return true;
     }},
    {"heap", "BYTES",
     "the most pick may allocate in all, its records counted\n"
     "at their host sizes, not DOS's (default: no limit)",
     [](Parse& p, const std::string& v, std::string* error) {
       long long n;
       if (!number_option(v, 0x7FFFFFFFFFFFLL, "a number of bytes", &n, "heap", error))
         return false;
       p.inv->machine.heap_limit = n;
       return true;
     }},
    {"keys", "SCRIPT",
     "console keys in order, separated by blanks or commas:\n"
     "a printable character, Enter Esc Space Tab BS,\n"
     "^A..^_, Up Down Left Right PgUp PgDn CtrlLeft\n"
     "CtrlRight (0 and the scan code), 0xNN (any byte),\n"
     "F1..F10 Ins Del (the PC-9800's: ESC and a letter);\n"
     "keys joined by + arrive together (Esc+S is F1)",
     [](Parse& p, const std::string& v, std::string* error) {
       Machine& m = p.inv->machine;
       if (!parse_key_script(v, &m.keys, &m.keys_together, error)) return false;
       p.inv->keys_given = true;
       return true;
     }},
    {"key-codes", "SCRIPT",
     "prints the codes of a --keys script as hexadecimal\n"
     "bytes, + within a key (\"00+50 0D\"), and ends",
     [](Parse& p, const std::string& v, std::string* error) {
       p.inv->key_codes.clear();
       p.inv->key_codes_together.clear();
       if (!parse_key_script(v, &p.inv->key_codes, &p.inv->key_codes_together, error)) {
         *error = "--key-codes" + error->substr(error->find(':'));
         return false;
       }
       p.inv->print_key_codes = true;
       return true;
     }},
    {"memory-image", "FILE",
     "writes the memory image a run would start from as\n"
     "JSON (where things lie, and the pages laid out; the\n"
     "rest is zero) instead of running pick",
     [](Parse& p, const std::string& v, std::string* error) {
       if (v.empty()) {
         *error = "--memory-image needs a file name";
         return false;
       }
       p.inv->memory_image_file = v;
       return true;
     }},
    {"interrupt", "N=DX,...",
     "software interrupt N answers these DX values in turn,\n"
     "then 0xFFFF (numbers decimal or 0x hex)",
     [](Parse& p, const std::string& v, std::string* error) {
       uint8_t number;
       std::vector<uint16_t> answers;
       if (!parse_interrupt(v, &number, &answers, error)) return false;
       std::vector<uint16_t>& all = p.inv->machine.interrupts[number];  // a repeated N goes on
       all.insert(all.end(), answers.begin(), answers.end());
       return true;
     }},
    {"report", "FILE",
     "writes JSON: exit_code, batch_position,\n"
     "continues_at_line, continues_with, interrupt_calls;\n"
     "with --to-dos, what the conversion changed",
     [](Parse& p, const std::string& v, std::string*) {
       p.inv->report_file = v;
       return true;
     }},
    {"console", "FILE", "writes the raw console bytes",
     [](Parse& p, const std::string& v, std::string*) {
       p.inv->console_file = v;
       return true;
     }},
    {"screen", "FILE", "writes the final 80x25 screen as UTF-8 text",
     [](Parse& p, const std::string& v, std::string*) {
       p.inv->screen_file = v;
       return true;
     }},
    {"inline", nullptr,
     "a live menu draws on the terminal's screen as it\n"
     "is, not on the alternate screen, and stays there",
     [](Parse& p, const std::string&, std::string*) {
       p.inv->inline_screen = true;
       return true;
     }},
    {"utf8", nullptr,
     "pick's standard output and error as UTF-8 with LF\n"
     "line ends, not as DOS text (Shift-JIS, CR LF)",
     [](Parse& p, const std::string&, std::string*) {
       p.inv->utf8_streams = true;
       return true;
     }},
    {"quiet", nullptr, "no closing line after a live run",
     [](Parse& p, const std::string&, std::string*) {
       p.inv->quiet = true;
       return true;
     }},
    {"check", nullptr,
     "reports what will go wrong with BATCHFILE on DOS, one\n"
     "line a finding; status 0 clean, 1 warnings, 2 errors",
     [](Parse& p, const std::string&, std::string*) {
       p.inv->check = true;
       return true;
     }},
    {"to-dos", "FILE",
     "writes BATCHFILE to FILE as Shift-JIS with CR LF (from\n"
     "UTF-8); with --check, checks FILE",
     [](Parse& p, const std::string& v, std::string* error) {
       if (v.empty()) {
         *error = "--to-dos needs a file name";
         return false;
       }
       p.inv->to_dos_file = v;
       return true;
     }},
    {"ja", nullptr, "the --check report in Japanese (so too in a ja locale)",
     [](Parse& p, const std::string&, std::string*) {
       p.inv->japanese = true;
       return true;
     }},
    {"help", nullptr, "shows this text",
     [](Parse& p, const std::string&, std::string*) {
       p.inv->help = true;
       return true;
     }},
};

const OptionRow* find_option(const std::string& name) {
  for (const OptionRow& row : OPTIONS)
    if (name == row.name) return &row;
  return nullptr;
}

// The column where an option's text begins in --help.
constexpr size_t HELP_COLUMN = 23;

std::string make_usage() {
  std::string text = USAGE_HEAD;
  for (const OptionRow& row : OPTIONS) {
    std::string line = std::string("  --") + row.name;
    if (row.argument != nullptr) line += std::string(" ") + row.argument;
    line.resize(line.size() < HELP_COLUMN ? HELP_COLUMN : line.size() + 2, ' ');
    for (const char* p = row.help; *p != '\0'; ++p) {
      line += *p;
      if (*p == '\n') line.append(HELP_COLUMN, ' ');
    }
    text += line + "\n";
  }
  return text + USAGE_FOOT;
}

}  // namespace

bool parse_invocation(const std::vector<std::string>& args, Invocation* inv, std::string* error) {
  Parse p = {inv, false};
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') break;  // BATCHFILE ("-" alone too)
    if (arg[1] != '-') {
      *error = "unknown option " + arg + " (pick's own options go after BATCHFILE)";
      return false;
    }
    std::string name = arg.substr(2), value;
    bool has_value = false;
    size_t equals = name.find('=');
    if (equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      has_value = true;
    }
    const OptionRow* row = find_option(name);
    if (row == nullptr) {
      *error = "unknown option --" + name;
      return false;
    }
    if (row->argument == nullptr && has_value) {
      *error = "--" + name + " takes no value";
      return false;
    }
    if (row->argument != nullptr && !has_value) {
      if (i + 1 >= args.size()) {
        *error = "--" + name + " needs a value";
        return false;
      }
      value = args[++i];
    }
    if (!row->apply(p, value, error)) return false;
  }
  if (inv->help || inv->print_key_codes) return true;
  if (i >= args.size()) {
    *error = "BATCHFILE missing (try pick-sim --help)";
    return false;
  }
  inv->batch_file = args[i++];
  if (inv->batch_file.empty()) {
    *error = "BATCHFILE is empty";
    return false;
  }
  if (i < args.size()) {
    if (p.tail_given) {
      *error = "--tail and WORDs after BATCHFILE exclude each other";
      return false;
    }
    // As DOS hands it over: the blank after the program's name comes first.
    std::string tail;
    for (; i < args.size(); ++i) tail += " " + args[i];
    inv->machine.tail = tail;
  }
  if (inv->machine.tail.size() > 127) inv->machine.tail.resize(127);
  return true;
}

const char* usage_text() {
  static const std::string text = make_usage();
  return text.c_str();
}

}  // namespace sim
