// pick-sim itself, run as a command: its options and their errors, where
// it puts the batch position before the run, the command tail it hands the
// program, the report, and the end of a run that waits for keys in vain.
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "tests/run_sim.h"

namespace {

// The 17-line, 174-byte batch file whose line 3 runs PICK: titles Editor
// (position 67), Calculator (99) and Puzzle (138) on two pages.
const char WORKED_EXAMPLE[] =
    "ECHO OFF\n"
    ":PICK = -c 2 -P ::\n"
    "PICK\n"
    "GOTO END\n"
    "::Tools\n"
    "REM Editor\n"
    "EDIT\n"
    "GOTO END\n"
    "REM Calculator\n"
    "CALC\n"
    "GOTO END\n"
    "::Games\n"
    "  REM Puzzle\n"
    "PUZZLE\n"
    "GOTO END\n"
    "REM\tBroken\n"
    ":END\n";

std::string worked_example() { return batch_file("WORKED.BAT", WORKED_EXAMPLE); }

SimResult run_with_report(std::vector<std::string> args, std::string stdin_bytes = "") {
  SimRun run;
  run.args = std::move(args);
  run.stdin_bytes = std::move(stdin_bytes);
  run.report = true;
  return run_sim(run);
}

TEST(PickSim, HelpShowsTheUsage) {
  SimResult r = run_sim({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: pick-sim [SIMULATOR OPTIONS] BATCHFILE [WORD ...]\n", 0), 0u);
  for (const char* option : {"--tail", "--program", "--dos", "--at", "--fault", "--heap",
                             "--keys", "--interrupt", "--report", "--console", "--screen"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  EXPECT_EQ(r.err, "");
}

// The test runners written in other languages read key scripts this way.
TEST(PickSim, KeyCodesOfAScript) {
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"--key-codes", "Down Enter"}, "00+50 0D\n"},
      {{"--key-codes", "F1 Esc S Esc+S"}, "1B+53 1B 53 1B+53\n"},
      {{"--key-codes", "^J,Esc a 0xff"}, "0A 1B 61 FF\n"},
      {{"--key-codes", ""}, "\n"},
      // Nothing else runs: BATCHFILE and pick's words are not needed or read.
      {{"--key-codes=PgDn", "MISSING.BAT", "-Z"}, "00+51\n"},
  };
  for (const auto& c : cases) {
    SimResult r = run_sim(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1];
    EXPECT_EQ(r.out, c.out) << c.args[1];
    EXPECT_EQ(r.err, "") << c.args[1];
  }
}

// The whole image that --memory-image wrote: its regions over zeros.
std::vector<uint8_t> image_bytes(const std::string& json) {
  std::vector<uint8_t> image(0x100000);
  const std::string at_key = "\"at\": ", bytes_key = "\"bytes\": \"";
  for (size_t i = json.find(at_key); i != std::string::npos; i = json.find(at_key, i)) {
    i += at_key.size();
    size_t address = strtoul(json.c_str() + i, nullptr, 10);
    i = json.find(bytes_key, i) + bytes_key.size();
    for (; json[i] != '"'; i += 2, ++address)
      image.at(address) = (uint8_t)strtoul(json.substr(i, 2).c_str(), nullptr, 16);
  }
  return image;
}

// The emulator that runs the DOS builds starts from this image, so it must
// be, byte for byte, the memory a run of pick-sim starts from, with the map
// of where things lie; and nothing runs.
TEST(PickSim, MemoryImageIsTheMachineARunStartsFrom) {
  std::string bat = worked_example();
  // The options and words, and the machine in-process that they stand for
  // (besides the batch file's name and the position after line 3, 36).
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> words;
    void (*set)(sim::Machine& m);
    uint16_t position_offset;
  } cases[] = {
      {{}, {"puzzle"}, [](sim::Machine& m) { m.tail = " puzzle"; }, 8},
      {{"--dos", "3", "--at", "5", "--fault", "foreign-owner"}, {},
       [](sim::Machine& m) {
         m.dos_version = 3;
         m.batch_position = 55;
         m.fault = sim::Fault::foreign_owner;
       },
       1},
      {{"--dos", "3", "--dos330-block", "--batch-args", "one two"}, {"-o", "x"},
       [](sim::Machine& m) {
         m.dos_version = 3;
         m.dos330_block = true;
         m.batch_arguments = {"one", "two"};
         m.tail = " -o x";
       },
       7},
      {{"--fault", "no-signature", "--tail", std::string(200, 't')}, {},
       [](sim::Machine& m) {
         m.fault = sim::Fault::no_signature;
         m.tail = std::string(127, 't');
       },
       8},
      {{"--fault", "no-interpreter", "--at", "0"}, {},
       [](sim::Machine& m) {
         m.fault = sim::Fault::no_interpreter;
         m.batch_position = 0;
       },
       8},
  };
  for (const auto& c : cases) {
    std::string image = temp_dir() + "/image.json";
    std::vector<std::string> args = {"--memory-image", image};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(bat);
    args.insert(args.end(), c.words.begin(), c.words.end());
    SimRun run;
    run.args = args;
    run.report = true;
    SimResult r = run_sim(run);
    std::string shown = args[2] + " " + args[3];
    EXPECT_EQ(r.status, 0) << shown << ": " << r.err;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(r.report, "") << shown << ": the program ran";
    std::string json = read_file(image);

    sim::Machine m;
    m.batch_name = bat;
    m.batch_position = 36;
    c.set(m);
    sim::boot(m);
    EXPECT_EQ(json_field(json, "first_block"), "2047") << shown;  // 07FFh, before the interpreter
    EXPECT_EQ(json_field(json, "program_psp"), std::to_string(own_psp_segment())) << shown;
    EXPECT_EQ(json_field(json, "batch_block"), std::to_string(sim::batch_block_address() / 16))
        << shown;
    EXPECT_EQ(json_field(json, "position_offset"), std::to_string(c.position_offset)) << shown;
    EXPECT_TRUE(image_bytes(json) == sim::memory()) << shown << ": the images differ";
  }
}

TEST(PickSim, ItsOwnErrorsExitWith125) {
  std::string bat = worked_example();
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "pick-sim: BATCHFILE missing (try pick-sim --help)\n"},
      {{"--bogus", bat}, "pick-sim: unknown option --bogus\n"},
      {{"-O", bat}, "pick-sim: unknown option -O (pick's own options go after BATCHFILE)\n"},
      {{"--dos", "five", bat}, "pick-sim: --dos five: expected a major version from 0 to 255\n"},
      {{"--at", "18", bat}, "pick-sim: --at 18: WORKED.BAT has fewer lines\n"},
      {{"--fault", "broken", bat}, nullptr},
      {{"--heap", "-1", bat}, "pick-sim: --heap -1: expected a number of bytes\n"},
      {{"--keys", "Up Sideways", bat}, "pick-sim: --keys: unknown key \"Sideways\"\n"},
      {{"--key-codes", "Up Sideways"}, "pick-sim: --key-codes: unknown key \"Sideways\"\n"},
      {{"--interrupt", "300=1", bat}, nullptr},
      {{"--tail", "-O", bat, "-Z"}, "pick-sim: --tail and WORDs after BATCHFILE exclude each other\n"},
      {{"--report"}, "pick-sim: --report needs a value\n"},
      {{"MISSING.BAT"}, "pick-sim: cannot read MISSING.BAT: No such file or directory\n"},
      {{"--report", "no/such/dir/r.json", bat, "-Z"}, nullptr},
      {{"--memory-image=", bat}, "pick-sim: --memory-image needs a file name\n"},
      {{"--memory-image", "image.json", "MISSING.BAT"},
       "pick-sim: cannot read MISSING.BAT: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SimResult r = run_sim(c.args);
    std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.status, 125) << shown;
    EXPECT_EQ(r.out, "") << shown;
    if (c.message != nullptr)
      EXPECT_EQ(r.err, c.message) << shown;
    else
      EXPECT_EQ(r.err.rfind("pick-sim: ", 0), 0u) << r.err;
  }
}

TEST(PickSim, BatchPositionBeforeTheRun) {
  // -Z ends after the scan without writing: the block keeps what pick-sim put there.
  std::string bat = worked_example();
  const struct {
    std::vector<std::string> options;
    const char* position;
  } cases[] = {
      {{}, "36"},                                 // line 3 "PICK" ran the program
      {{"--at", "5"}, "55"},
      {{"--at", "17"}, "174"},
      {{"--at", "0"}, "0"},
      {{"--program", "C:\\MENU.EXE"}, "0"},       // no line runs MENU
      {{"--program", "A:\\TOOLS\\pick.exe"}, "36"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {bat, "-Z"});
    SimResult r = run_with_report(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_field(r.report, "batch_position"), c.position) << args[0];
  }

  std::string other = batch_file("OTHER.BAT", "rem menu\n  @pick.exe -Z\nREM Only\nONLY\n");
  SimResult r = run_with_report({other, "-Z"});
  EXPECT_EQ(json_field(r.report, "batch_position"), "26");
  EXPECT_EQ(json_field(r.report, "continues_at_line"), "3");
  EXPECT_EQ(json_field(r.report, "continues_with"), "\"REM Only\"");
}

TEST(PickSim, AtZeroLetsAMissingBatchFileReachTheProgram) {
  SimResult r = run_sim({"--at", "0", "GONE.BAT"});
  EXPECT_EQ(r.status, 253);
  EXPECT_EQ(r.err, "pick: cant't open GONE.BAT\r\n");
}

TEST(PickSim, ReportOfANameSelection) {
  SimResult r = run_with_report({worked_example(), "calculator", "editor"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.report,
            "{\n"
            "  \"exit_code\": 0,\n"
            "  \"batch_position\": 99,\n"
            "  \"continues_at_line\": 10,\n"
            "  \"continues_with\": \"CALC\",\n"
            "  \"interrupt_calls\": []\n"
            "}\n");
}

TEST(PickSim, ReportAtTheEndOfTheFile) {
  SimResult r = run_with_report({"--at", "17", worked_example(), "-Z"});
  EXPECT_EQ(json_field(r.report, "exit_code"), "0");
  EXPECT_EQ(json_field(r.report, "continues_at_line"), "null");
  EXPECT_EQ(json_field(r.report, "continues_with"), "null");
}

TEST(PickSim, CommandTailIsCutAt127Bytes) {
  // Blanks only separate words, so the name that survives the cut shows it.
  std::string bat = batch_file("CUT.BAT", "PICK\nREM A\nA\nREM AB\nAB\n");
  const struct {
    std::string tail;
    const char* position;
  } cases[] = {
      {std::string(125, ' ') + "AB", "24"},   // 127 bytes: AB
      {std::string(126, ' ') + "AB", "13"},   // 128 bytes: A
  };
  for (const auto& c : cases) {
    SimResult r = run_with_report({"--tail", c.tail, bat});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_field(r.report, "batch_position"), c.position);
  }
  // Words after BATCHFILE, each after one blank, are cut the same way:
  // -ZQQ (5 bytes with its blank), then 39 or 40 times -Q (3 bytes each),
  // then AB.
  for (int quiet : {39, 40}) {
    std::vector<std::string> args = {bat, "-ZQQ"};
    args.insert(args.end(), quiet, "-Q");
    args.push_back("AB");
    SimResult r = run_with_report(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_field(r.report, "batch_position"), quiet == 39 ? "24" : "13");
  }
  // The first word too comes after a blank, the one DOS keeps after the
  // program's name: 1 + 123 + 3 bytes fit, one more byte cuts AB to A.
  for (size_t length : {123, 124}) {
    SimResult r = run_with_report({bat, std::string(length, 'x'), "AB"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_field(r.report, "batch_position"), length == 123 ? "24" : "13");
  }
}

TEST(PickSim, RawTailReachesTheProgramsWordSplitting) {
  std::string bat = batch_file("QUOTE.BAT", "PICK\nREM Two Words\nTWO\n");
  SimResult r = run_with_report({"--tail", " \"two words\"", bat});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json_field(r.report, "continues_with"), "\"TWO\"");
}

TEST(PickSim, NamesFromRedirectedStandardInput) {
  SimResult r = run_with_report({worked_example()}, "nothing\r\npuzzle\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json_field(r.report, "batch_position"), "138");
}

TEST(PickSim, VersionAndFaults) {
  std::string bat = worked_example();
  const struct {
    std::vector<std::string> options;
    int status;
  } cases[] = {
      {{"--dos", "3"}, 0},
      {{"--dos", "4"}, 10},
      {{"--dos", "6"}, 10},
      {{"--fault", "no-interpreter"}, 13},
      {{"--fault", "no-signature"}, 11},
      {{"--dos", "3", "--fault", "no-signature"}, 11},
      {{"--fault", "no-batch"}, 12},
      {{"--fault", "foreign-owner"}, 11},
      {{"--fault", "z-block"}, 0},
      {{"--dos", "3", "--fault", "z-block"}, 0},
      {{"--fault", "no-tell"}, 252},
      {{"--heap", "0"}, 254},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {bat, "-O"});
    SimResult r = run_sim(args);
    EXPECT_EQ(r.status, c.status) << args[0] << " " << args[1] << ": " << r.err;
    if (c.status == 0) EXPECT_EQ(r.out, "Editor\r\nCalculator\r\nPuzzle\r\n");
  }
  // Reopening standard input on the console fails only after redirected input.
  SimResult r = run_sim({"--fault", "no-console", bat, "-O"}, "x\n");
  EXPECT_EQ(r.status, 251);
  EXPECT_EQ(r.err, "pick: cant't open \"CON\"\r\n");
  r = run_sim({"--dos", "3", "--fault", "z-block", bat, "puzzle"});
  EXPECT_EQ(r.status, 0);
}

// Standard input as DOS would see it: /dev/null is a character device, as
// NUL is, so no names are read from it and nothing is reopened; an empty
// file is redirected input. The failing reopen tells the two apart.
TEST(PickSim, StandardInputFromDevNullIsADevice) {
  std::string bat = worked_example();
  temp_file("EMPTY.TXT", "");
  const struct {
    std::string file;
    int status;
  } cases[] = {
      {"/dev/null", 0},
      {temp_dir() + "/EMPTY.TXT", 251},
  };
  for (const auto& c : cases) {
    SimRun run;
    run.args = {"--fault", "no-console", bat, "-O"};
    run.stdin_file = c.file;
    SimResult r = run_sim(run);
    EXPECT_EQ(r.status, c.status) << c.file << ": " << r.err;
    if (c.status == 0) EXPECT_EQ(r.out, "Editor\r\nCalculator\r\nPuzzle\r\n");
  }
}

TEST(PickSim, EnvironmentIsPickSimsOwn) {
  SimRun run;
  run.args = {worked_example()};
  run.env["PICK"] = "-O";
  SimResult r = run_sim(run);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Editor\r\nCalculator\r\nPuzzle\r\n");
}

TEST(PickSim, KeysRunOutWith125) {
  std::string bat = worked_example();
  // The menu waits for a key: no script and no terminal, a used-up script,
  // an interrupt's used-up answers.
  const std::vector<std::vector<std::string>> runs = {
      {bat},
      {"--keys", "Down Down", bat},
      {"--interrupt", "96=0xFFFF,0xFFFF", bat, "-I", "96"},
  };
  for (const auto& args : runs) {
    SimRun run;
    run.args = args;
    run.report = true;
    run.screen = true;
    SimResult r = run_sim(run);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 125) << args[0];
    EXPECT_EQ(r.err, "pick-sim: keys ran out\n");
    EXPECT_EQ(json_field(r.report, "exit_code"), "125");
    EXPECT_EQ(json_field(r.report, "batch_position"), "36");
    EXPECT_NE(r.screen.find_first_not_of('\n'), std::string::npos) << args[0];  // drawn before the wait
  }
  // With a terminal at hand, a key script still wins over the live menu.
  SimRun terminal;
  terminal.args = {"--keys", "Down", bat};
  terminal.stdin_terminal = true;
  SimResult r = run_sim(terminal);
  EXPECT_EQ(r.status, 125);
  EXPECT_EQ(r.err, "pick-sim: keys ran out\n");
}

TEST(PickSim, InterruptCallsInTheReport) {
  SimRun run;
  run.args = {"--interrupt", "0x60=0xFFFF,13", worked_example(), "-I", "0x60", "-x", "7"};
  run.report = true;
  SimResult r = run_sim(run);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json_field(r.report, "interrupt_calls"),
            "[\n"
            "    {\"ax\": 7, \"bx\": 1, \"cx\": 2, \"dx\": 1},\n"
            "    {\"ax\": 7, \"bx\": 1, \"cx\": 2, \"dx\": 1}\n"
            "  ]");
  EXPECT_EQ(json_field(r.report, "batch_position"), "67");  // Enter on entry 1
}

TEST(PickSim, ConsoleAndScreenFiles) {
  SimRun run;
  run.args = {"--keys", "Esc", worked_example()};
  run.console = true;
  run.screen = true;
  SimResult r = run_sim(run);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.console.find("\x1b["), std::string::npos);
  EXPECT_NE(r.console.find("Calculator"), std::string::npos);
  int lines = 0;
  for (char c : r.screen) lines += c == '\n';
  EXPECT_EQ(lines, 25);
  EXPECT_NE(r.screen.find("Calculator"), std::string::npos);
  EXPECT_EQ(r.screen.find('\x1b'), std::string::npos);
}

}  // namespace
