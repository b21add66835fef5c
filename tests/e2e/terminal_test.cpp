// The console as a user at a terminal sees it: the program run on a
// pseudo-terminal, and on a pipe that is read while the run goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/progress.h"
#include "support/e2e.h"
#include "support/problems.h"
#include "support/record_builder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ranzo::test {
namespace {

#ifndef _WIN32
// Reads fd until want is in what was read, the other side closes, or the time is up.
std::string ReadUntil(int fd, const std::string& want, std::chrono::milliseconds limit) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (want.empty() || got.find(want) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Runs the program in dir with standard output, standard error and input on
// a pseudo-terminal, env in place of the environment; everything it printed.
std::string RunOnTerminal(const fs::path& dir, const std::vector<std::string>& args,
                          const std::vector<std::string>& env) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(RANZO32_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  EXPECT_GT(pid, 0);
  if (pid <= 0) return {};
  std::string got = ReadUntil(master, {}, std::chrono::seconds(20));
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return got;
}
#endif

// On a terminal whose locale reads UTF-8 the console is UTF-8; any other
// locale, and every pipe (the fixtures), keep the Shift_JIS bytes.
TEST(Terminal, ConsoleFollowsTheLocale) {
  RANZO_SKIP_ON_WINDOWS("no pseudo-terminal");
#ifndef _WIN32
  const std::string title = "詰将棋データベース(N-ARCH)→白波形式";
  struct Case {
    std::vector<std::string> env;
    std::vector<std::string> args;
    bool utf8;
  };
  const Case cases[] = {
      {{"LANG=C.UTF-8"}, {"tsume"}, true},
      {{"LC_ALL=C.UTF-8", "LANG=C"}, {"tsume"}, true},
      {{"LC_ALL=C"}, {"tsume"}, false},
      {{}, {"tsume"}, false},
      {{"LC_ALL=C"}, {"--encoding=utf-8", "tsume"}, true},
      {{"LANG=C.UTF-8"}, {"--help"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.env.empty() ? "no locale" : c.env.front()) + " " + c.args.front());
    TempDir dir;
    WriteRecords(dir.path() / "tsume.dia", {SpringProblem()});
    const std::string shown = RunOnTerminal(dir.path(), c.args, c.env);
    EXPECT_EQ(shown.find(title) != std::string::npos, c.utf8) << shown;
    EXPECT_EQ(shown.find(Sjis(title)) != std::string::npos, !c.utf8) << shown;
    if (c.args.back() == "tsume") {
      const std::string file = c.args.front() == "tsume" ? "tsume0001.BOD" : "tsume0001.bodu";
      const std::string written = file + std::string(c.utf8 ? "を出力しました。" : Sjis("を出力しました。"));
      EXPECT_NE(shown.find(written), std::string::npos) << shown;
    }
  }
#endif
}

// Into a pipe the console is passed on problem by problem: a log shows each
// problem once it is written, not when the run ends. The solution file is a
// FIFO that gives problem 1's line and then waits, so the run stands still
// behind problem 1.
TEST(Terminal, PipeKeepsUpWithTheRun) {
  RANZO_SKIP_ON_WINDOWS("no FIFO");
#ifndef _WIN32
  TempDir dir;
  WriteRecords(dir.path() / "tsume.dia", {SpringProblem(), SnowProblem()});
  const fs::path fifo = dir.path() / "tsume.tjn";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    execl(RANZO32_EXE, RANZO32_EXE, "tsume", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  close(out[1]);
  const int solutions = open(fifo.c_str(), O_WRONLY);  // waits for the run to open it
  ASSERT_GE(solutions, 0);
  const std::string first = Sjis("1 22金合まで1手詰\r\n");
  ASSERT_EQ(write(solutions, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  const std::string announced = Sjis("tsume0001.KI2を出力しました。\n");
  const std::string early = ReadUntil(out[0], announced, std::chrono::seconds(20));
  EXPECT_NE(early.find(announced), std::string::npos) << "the console of problem 1 is still held: " << early;
  const std::string second = Sjis("2 24飛同玉23金まで3手詰\r\n");
  ASSERT_EQ(write(solutions, second.data(), second.size()), static_cast<ssize_t>(second.size()));
  close(solutions);
  const std::string rest = ReadUntil(out[0], {}, std::chrono::seconds(20));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE((early + rest).find(Sjis("tsume0002.KI2を出力しました。\n")), std::string::npos);
#endif
}

// A run that takes longer than a second shows its progress on standard error
// when that is a terminal, never on standard output, and not with --quiet. The
// solution file is a FIFO that holds the run behind problem 1 for a while.
TEST(Terminal, ProgressOnTheTerminalOnly) {
  RANZO_SKIP_ON_WINDOWS("no pseudo-terminal");
#ifndef _WIN32
  enum Errors { kTerminal, kQuiet, kPipe };  // standard error a terminal, with --quiet, a pipe
  for (const Errors errors : {kTerminal, kQuiet, kPipe}) {
    SCOPED_TRACE(errors);
    const bool quiet = errors == kQuiet;
    TempDir dir;
    WriteRecords(dir.path() / "tsume.dia", {SpringProblem(), SnowProblem()});
    const fs::path fifo = dir.path() / "tsume.tjn";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    int out[2];
    int err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(errors == kPipe ? err[1] : terminal, 2);
      for (const int fd : {out[0], out[1], err[0], err[1], master, terminal}) close(fd);
      if (chdir(dir.path().c_str()) != 0) _exit(127);
      char lang[] = "LANG=C.UTF-8";
      char* env[] = {lang, nullptr};
      if (quiet) {
        execle(RANZO32_EXE, RANZO32_EXE, "--quiet", "tsume", static_cast<char*>(nullptr), env);
      } else {
        execle(RANZO32_EXE, RANZO32_EXE, "tsume", static_cast<char*>(nullptr), env);
      }
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    close(out[1]);
    close(err[1]);
    close(terminal);
    const int solutions = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(solutions, 0);
    const std::string lines = Sjis("1 22金合まで1手詰\r\n");
    ASSERT_EQ(write(solutions, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    std::string console =
        ReadUntil(out[0], Sjis("tsume0001.KI2を出力しました。\n"), std::chrono::seconds(20));
    usleep(1'200'000);  // the run has now taken more than a second
    const std::string more = Sjis("2 24飛同玉23金まで3手詰\r\n");
    ASSERT_EQ(write(solutions, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    close(solutions);
    console += ReadUntil(out[0], {}, std::chrono::seconds(20));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string shown =
        ReadUntil(errors == kPipe ? err[0] : master, {}, std::chrono::milliseconds(500));
    close(master);
    close(err[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(console.find("\x1b[K"), std::string::npos);  // never in the pipe
    if (errors != kTerminal) {
      EXPECT_EQ(shown, "");
    } else {
      // Drawn in the terminal's UTF-8 once problem 2 is done, and wiped at the end.
      EXPECT_EQ(shown.rfind("\r\x1b[K問題 2/2  ", 0), 0u) << shown;
      EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << shown;
    }
  }
#endif
}

// The progress line: drawn only on a terminal, after the first second, at most
// five times a second, wiped before the console writes on the same terminal.
TEST(Terminal, ProgressLine) {
  using std::chrono::milliseconds;
  const Progress::Clock::time_point t0{};
  struct Case {
    bool shown;
    std::vector<std::pair<long long, int>> updates;  // problems done, at milliseconds
    int lines;                                       // the lines drawn
  };
  const Case cases[] = {
      {true, {{10, 500}, {20, 900}}, 0},                // under a second: nothing
      {true, {{10, 1000}, {11, 1100}, {12, 1200}}, 2},  // then a fifth of a second apart
      {false, {{10, 1000}, {20, 5000}}, 0},             // a pipe, or --quiet
      {true, {{10, 1500}, {20, 3000}, {30, 3100}}, 2},
  };
  for (const Case& c : cases) {
    StringConsole errors;
    Progress progress(errors, c.shown, false, false, t0);
    progress.SetTotal(100);
    for (const auto& [done, at] : c.updates) progress.Update(done, t0 + milliseconds(at));
    int lines = 0;
    for (std::size_t at = errors.text.find('\r'); at != std::string::npos;
         at = errors.text.find('\r', at + 1))
      ++lines;
    EXPECT_EQ(lines, c.lines) << errors.text;
    progress.Finish();
    if (c.lines > 0) {
      EXPECT_EQ(errors.text.substr(errors.text.size() - 4), "\r\x1b[K");  // the line wiped at the end
    } else {
      EXPECT_EQ(errors.text, "");
    }
  }
  // The text: done/total, the rate, the time gone and the time left.
  struct LineCase {
    long long done, total;
    double elapsed;
    const char* line;
  };
  const LineCase lines[] = {
      {120, 1000, 2.0, "問題 120/1000  60.0題/秒  経過 0:02  残り 0:15"},
      {0, 50, 1.5, "問題 0/50  0.0題/秒  経過 0:01"},
      {7200, 10800, 3600.0, "問題 7200/10800  2.0題/秒  経過 1:00:00  残り 30:00"},
  };
  for (const LineCase& l : lines) EXPECT_EQ(Progress::Line(l.done, l.total, l.elapsed), Sjis(l.line));
}

}  // namespace
}  // namespace ranzo::test
