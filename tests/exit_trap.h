// Runs core code that may end the program: in a child process, whose
// simulated exit ends it and hands the records of the run back (console
// bytes, streams, the memory written, the key table, ...) from the host
// the child attaches, which the end of the program reaches first (nothing
// jumps over the test's frames), so a test looks
// at the exit code and the records as though the run had ended here, and
// nothing of the test is jumped over. A body that returns ends nothing: it
// then runs again in this process, so that what it changed stays (the
// simulated machine is deterministic, and both start it from the same
// state). What the body itself kept by the time the run ended (a variable,
// the settings) is the child's: a test reads it through at_end.
#pragma once

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/program.h"
#include "base/settings.h"
#include "platform/sim/sim.h"

namespace exit_trap {

inline int& report_fd() {
  static int fd = -1;
  return fd;
}
inline bool& failed_before() {
  static bool failed;
  return failed;
}
inline std::function<std::string()>& child_at_end() {
  static std::function<std::string()> at_end;
  return at_end;
}

// In the child: the exit code (-1: the body returned), what at_end said,
// whether an expectation failed there, and the run's records; then the
// child's end.
[[noreturn]] inline void hand_back(int code) {
  sim::attach_host(nullptr);
  std::string note = code != -1 && child_at_end() ? child_at_end()() : "";
  std::string report((const char*)&code, sizeof code);
  size_t length = note.size();
  report.append((const char*)&length, sizeof length);
  report += note;
  report += ::testing::Test::HasFailure() && !failed_before() ? '1' : '0';
  report += sim::save_run();
  sim::write_all(report_fd(), report.data(), report.size());
  fflush(nullptr);
  _exit(0);
}

// The child's host: the program's end hands the run back; the console and
// the streams are only the records, as without a host.
class ChildHost : public sim::Host {
 public:
  bool live_console() override { return false; }
  void put(uint8_t) override {}
  int16_t poll() override { return -1; }
  void write_stream(int fd, const std::string& bytes) override {
    sim::write_all(fd, bytes.data(), bytes.size());
  }
  void give_back() override {}
  void finish() override { hand_back(sim::exit_code()); }
};

// The exit code the body ended with, or -1 when it returned. at_end, when
// given, runs once the body has ended, where the run ended (in the child
// when it ended the program), and may check what the body left; what it
// returns comes back in *note.
inline int run(const std::function<void()>& body,
               const std::function<std::string()>& at_end = nullptr,
               std::string* note = nullptr) {
  fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "exit_trap: no pipe";
    return -2;
  }
  pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "exit_trap: no child process";
    return -2;
  }
  if (child == 0) {
    close(fds[0]);
    report_fd() = fds[1];
    failed_before() = ::testing::Test::HasFailure();
    child_at_end() = at_end;
    static ChildHost host;
    sim::attach_host(&host);
    body();
    hand_back(-1);
  }
  close(fds[1]);
  std::string report;
  char buffer[65536];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) report.append(buffer, (size_t)n);
    else if (errno != EINTR) break;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int code = 0;
  size_t length = 0;
  const size_t head = sizeof code + sizeof length;
  if (report.size() >= head) memcpy(&length, report.data() + sizeof code, sizeof length);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.size() < head + length + 1) {
    ADD_FAILURE() << "exit_trap: the child ended with status " << status
                  << " without handing its run back";
    return -2;
  }
  memcpy(&code, report.data(), sizeof code);
  if (code == -1) {
    body();
    std::string said = at_end ? at_end() : "";
    if (note != nullptr) *note = said;
    return -1;
  }
  if (note != nullptr) *note = report.substr(head, length);
  if (report[head + length] == '1') ADD_FAILURE() << "an expectation failed in the child (above)";
  sim::restore_run(report.substr(head + length + 1));
  return code;
}

// A fresh machine with no environment, the default settings and the names
// of C:\PICK.EXE: the state a unit test of the core starts from.
inline void boot_core(sim::Machine machine = sim::Machine()) {
  machine.environment_from_process = false;
  sim::boot(machine);
  init_settings();
  derive_program_names("C:\\PICK.EXE");
}

}  // namespace exit_trap
