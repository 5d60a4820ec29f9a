// pick-scenario: what the Python and JavaScript runners need of the
// scenarios (tests/scenarios), from the one reader of them
// (tests/scenario_table.h), so that those runners only drive DOSBox,
// Unicorn and Chromium and compare bytes.
//
//   pick-scenario facts [SCENARIO ...]
//       JSON, name -> facts: the batch file and its name, the line that
//       runs PICK, the tail it gives PICK and the position after it, the keys as pick's polls get
//       them and as the BIOS keyboard buffer holds them, the environment,
//       the faults, the modes the scenario runs in with pick-sim's options
//       and the DOS test host's control file in each, the control file for
//       keys typed on the machine's keyboard, and the expectations as
//       written
//   pick-scenario check RESULTS [SCENARIO ...]
//       RESULTS, JSON run name -> {"scenario", "exit_code",
//       "batch_position", "stdout", "stderr", "console"}: JSON, run name ->
//       the lines of the expectations that run did not meet (every machine's;
//       what only DOS has is its runner's)
//
// A SCENARIO is a scenario file; "-" reads scenarios from standard input as
// one JSON object, name -> fields, with batch files relative to the current
// folder; none: every scenario of tests/scenarios. Texts that stand for bytes
// are Latin-1 in both directions. Status 0, or 1 with a message when a
// scenario or the results cannot be read.
#include <stdio.h>
#include <stdlib.h>

#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "check/batch_text.h"
#include "pick-sim/report.h"
#include "tests/scenario_table.h"

namespace {

using scenario_table::Scenario;

[[noreturn]] void fail(const std::string& message) {
  fprintf(stderr, "pick-scenario: %s\n", message.c_str());
  exit(1);
}

// Bytes as a JSON string of Latin-1 characters.
std::string bytes_json(const std::string& bytes) {
  std::string utf8;
  for (unsigned char c : bytes) {
    if (c >= 0x80) utf8 += (char)(0xC0 | c >> 6);
    utf8 += (char)(c >= 0x80 ? 0x80 | (c & 0x3F) : c);
  }
  return sim::json_quote(utf8);
}

std::string text_or_null(const std::string& text) {
  return text.empty() ? "null" : bytes_json(text);
}

std::string list_json(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + bytes_json(items[i]);
  return out + "]";
}

std::string facts_json(const Scenario& s) {
  std::string out = "{\n";
  const auto field = [&](const char* name, const std::string& value) {
    out += std::string(out.size() > 2 ? ",\n" : "") + "  \"" + name + "\": " + value;
  };
  field("file", bytes_json(s.file));
  field("description", sim::json_quote(s.description));
  field("fields", list_json(s.fields));
  field("batch", bytes_json(s.batch));
  field("batch_absent", s.batch_absent ? "true" : "false");
  field("batch_name", bytes_json(s.batch_name));
  field("at", std::to_string(s.at));
  field("program_tail", bytes_json(sim::program_tail(s.batch, s.at)));
  field("position", std::to_string(s.position));
  field("tail", bytes_json(s.tail));
  field("dos", "[" + std::to_string(s.dos_major) + ", " + std::to_string(s.dos_minor) + "]");
  field("keys", bytes_json(s.keys));
  std::string polls = "[";
  for (int code : scenario_table::key_polls(s))
    polls += (polls.size() > 1 ? ", " : "") + (code < 0 ? "null" : std::to_string(code));
  field("key_polls", polls + "]");
  std::string words;
  for (uint16_t w : scenario_table::key_words(s))
    words += (words.empty() ? "" : ", ") + std::to_string(w);
  field("key_words", "[" + words + "]");
  std::string answers;
  for (uint16_t a : s.interrupt_answers)
    answers += (answers.empty() ? "" : ", ") + std::to_string(a);
  field("interrupt", s.interrupt.empty() ? "null"
                                         : "{\"number\": " + std::to_string(s.interrupt_number) +
                                               ", \"answers\": [" + answers + "]}");
  field("stdin", s.has_stdin ? bytes_json(s.stdin_bytes) : "null");
  std::string env = "{";
  for (const auto& e : s.env)
    env += (env.size() > 1 ? ", " : "") + bytes_json(e.first) + ": " + bytes_json(e.second);
  field("env", env + "}");
  field("bare_env", s.bare_env ? "true" : "false");
  field("environment", bytes_json(scenario_table::environment_block(s)));
  field("fault", text_or_null(s.fault));
  field("read_fault", text_or_null(s.read_fault));
  field("reads_before_fault", std::to_string(s.reads_before_fault));
  field("break_before", std::to_string(s.break_before));
  field("expect", s.expect_json.empty() ? "{}" : s.expect_json);
  field("expect_dos", s.expect_dos_json.empty() ? "{}" : s.expect_dos_json);
  field("pc98", s.pc98_json.empty() ? "null" : s.pc98_json);
  std::string modes = "{";
  for (int m = scenario_table::PLAIN; m <= scenario_table::DOS330; ++m) {
    scenario_table::Mode mode = (scenario_table::Mode)m;
    if (!scenario_table::applies(s, mode)) continue;
    modes += std::string(modes.size() > 1 ? ", " : "") + "\"" + scenario_table::MODE_NAMES[m] +
             "\": {\"pick_sim_options\": " +
             list_json(scenario_table::pick_sim_options(s, mode)) +
             ", \"host_control\": " + bytes_json(scenario_table::host_control(s, mode)) + "}";
  }
  field("modes", modes + "}");
  field("keyboard_control",
        bytes_json(scenario_table::host_control(s, scenario_table::PLAIN, false)));
  return out + "\n}";
}

std::string read_stream(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scenarios the arguments from first on name; every one must load.
std::vector<Scenario> scenarios(const std::vector<std::string>& args, size_t first) {
  std::vector<Scenario> out;
  if (first >= args.size()) out = scenario_table::load_all();
  for (size_t i = first; i < args.size(); ++i) {
    if (args[i] == "-") {
      std::string error;
      std::vector<Scenario> given = scenario_table::load_text(read_stream(std::cin), ".", &error);
      if (!error.empty()) fail("standard input: " + error);
      out.insert(out.end(), given.begin(), given.end());
    } else {
      out.push_back(scenario_table::load_file(args[i]));
    }
  }
  for (const Scenario& s : out)
    if (!s.error.empty()) fail(s.file + ": " + s.error);
  return out;
}

int facts(const std::vector<std::string>& args) {
  std::string out = "{";
  for (const Scenario& s : scenarios(args, 1))
    out += (out.size() > 1 ? ",\n" : "\n") + bytes_json(s.name) + ": " + facts_json(s);
  fputs((out + "\n}\n").c_str(), stdout);
  return 0;
}

int check(const std::vector<std::string>& args) {
  if (args.size() < 2) fail("check needs the results file");
  std::map<std::string, Scenario> by_name;
  for (Scenario& s : scenarios(args, 2)) by_name[s.name] = s;
  std::vector<std::pair<std::string, scenario_table::RunResult>> runs;
  std::vector<std::string> of;
  std::string error;
  if (!scenario_table::read_results(args[1], &runs, &of, &error)) fail(args[1] + ": " + error);
  std::string out = "{";
  for (size_t i = 0; i < runs.size(); ++i) {
    auto found = by_name.find(of[i]);
    if (found == by_name.end()) fail(args[1] + ": " + runs[i].first + ": no scenario " + of[i]);
    out += (out.size() > 1 ? ",\n" : "\n") + bytes_json(runs[i].first) + ": " +
           list_json(scenario_table::failures(found->second, runs[i].second));
  }
  fputs((out + "\n}\n").c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "facts") return facts(args);
  if (!args.empty() && args[0] == "check") return check(args);
  fail("usage: pick-scenario facts [SCENARIO ...] | check RESULTS [SCENARIO ...]");
}
