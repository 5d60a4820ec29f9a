// Runs pick-sim as a child process with the arguments, standard input and
// environment a test gives, and collects what it leaves behind.
#include "tests/run_sim.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

void remove_temp_dir() { nftw(temp_dir().c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

long long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// The child's side: standard streams in place, then pick-sim.
[[noreturn]] void exec_child(const SimRun& run, const std::vector<std::string>& args, int in,
                             int out, int err, const std::string& terminal) {
  // A session of its own: either the terminal asked for is the child's
  // controlling terminal, or it has none, whatever the test runner had.
  setsid();
  if (!terminal.empty()) in = open(terminal.c_str(), O_RDWR);
  if (!run.stdin_file.empty()) in = open(run.stdin_file.c_str(), O_RDONLY);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  for (int fd = 3; fd < 256; ++fd) close(fd);
  std::string cwd = run.cwd.empty() ? temp_dir() : run.cwd;
  if (chdir(cwd.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  std::string path = pick_sim_path();
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (const auto& kv : run.env) env_text.push_back(kv.first + "=" + kv.second);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  execve(path.c_str(), argv.data(), envp.data());
  _exit(127);
}

}  // namespace

std::string pick_sim_path() { return PICK_SIM_PATH; }

std::string source_path(const std::string& relative) {
  return std::string(PICK_SOURCE_DIR) + "/" + relative;
}

std::string temp_dir() {
  static std::string dir;
  if (dir.empty()) {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/pick_cli_XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
      perror("mkdtemp");
      abort();
    }
    dir = pattern;
    atexit(remove_temp_dir);
  }
  return dir;
}

std::string read_file(const std::string& path) {
  std::string bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
  fclose(f);
  return bytes;
}

std::string temp_file(const std::string& name, const std::string& bytes) {
  std::string path = temp_dir() + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    perror(path.c_str());
    abort();
  }
  fclose(f);
  return name;
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string batch_file(const std::string& name, const std::string& text) {
  return temp_file(name, crlf(text));
}

SimResult run_sim(const std::vector<std::string>& args, const std::string& stdin_bytes) {
  SimRun run;
  run.args = args;
  run.stdin_bytes = stdin_bytes;
  return run_sim(run);
}

SimResult run_sim(const SimRun& run) {
  static int serial = 0;
  std::string stem = temp_dir() + "/run" + std::to_string(++serial);
  std::vector<std::string> args;
  if (run.report) args.insert(args.end(), {"--report", stem + ".json"});
  if (run.console) args.insert(args.end(), {"--console", stem + ".console"});
  if (run.screen) args.insert(args.end(), {"--screen", stem + ".screen"});
  args.insert(args.end(), run.args.begin(), run.args.end());

  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) abort();
  std::string terminal;
  int master = -1;
  if (run.stdin_terminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) abort();
    terminal = ptsname(master);
  }
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) abort();
  if (pid == 0) exec_child(run, args, in[0], out[1], err[1], terminal);
  close(in[0]);
  close(out[1]);
  close(err[1]);

  // Feed standard input and drain both outputs together, so that neither
  // side blocks on a full pipe.
  signal(SIGPIPE, SIG_IGN);
  SimResult result;
  size_t fed = 0;
  int to_child = in[1];
  if (run.stdin_bytes.empty() || run.stdin_terminal || !run.stdin_file.empty()) {
    close(to_child);
    to_child = -1;
  }
  int from[2] = {out[0], err[0]};
  std::string* into[2] = {&result.out, &result.err};
  long long deadline = now_ms() + run.timeout_seconds * 1000LL;
  while (from[0] >= 0 || from[1] >= 0) {
    struct pollfd fds[3];
    int n = 0;
    for (int k = 0; k < 2; ++k)
      if (from[k] >= 0) fds[n++] = {from[k], POLLIN, 0};
    if (to_child >= 0) fds[n++] = {to_child, POLLOUT, 0};
    long long left = deadline - now_ms();
    if (left <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, n, (int)left) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == to_child) {
        ssize_t w = write(to_child, run.stdin_bytes.data() + fed, run.stdin_bytes.size() - fed);
        if (w > 0) fed += (size_t)w;
        if (w < 0 || fed == run.stdin_bytes.size()) {
          close(to_child);
          to_child = -1;
        }
        continue;
      }
      int k = fds[i].fd == from[0] ? 0 : 1;
      char block[65536];
      ssize_t r = read(from[k], block, sizeof block);
      if (r > 0) {
        into[k]->append(block, (size_t)r);
      } else if (r == 0 || errno != EINTR) {
        close(from[k]);
        from[k] = -1;
      }
    }
  }
  for (int fd : {from[0], from[1], to_child, master})
    if (fd >= 0) close(fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!result.timed_out && WIFEXITED(status)) result.status = WEXITSTATUS(status);

  if (run.report) result.report = read_file(stem + ".json");
  if (run.console) result.console = read_file(stem + ".console");
  if (run.screen) result.screen = read_file(stem + ".screen");
  remove((stem + ".json").c_str());
  remove((stem + ".console").c_str());
  remove((stem + ".screen").c_str());
  return result;
}

std::string json_field(const std::string& report, const std::string& name) {
  std::string key = "\n  \"" + name + "\": ";
  size_t at = report.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  size_t end;
  if (report[at] == '[') {
    end = report.find(']', at);
    return end == std::string::npos ? "" : report.substr(at, end + 1 - at);
  }
  end = report.find('\n', at);
  std::string value = report.substr(at, end - at);
  if (!value.empty() && value.back() == ',') value.pop_back();
  return value;
}
