// Whole GUI sessions with the built ranzo_mate over pipes, as a shogi GUI
// plays them: the engine started, spoken to a line at a time, its answers
// read as they come (POSIX only).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "mate/brute.h"
#include "mate/support.h"
#include "shogi/usi.h"

namespace ranzo::test {
namespace {

using Clock = std::chrono::steady_clock;

// ranzo_mate as a child with its standard input and output on pipes.
class Engine {
 public:
  explicit Engine(const std::vector<std::string>& args) {
    signal(SIGPIPE, SIG_IGN);  // an engine that left makes a write fail, not the test
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]), close(in[1]), close(out[0]), close(out[1]);
      std::vector<char*> argv;
      std::string exe = RANZO_MATE_EXE;
      argv.push_back(exe.data());
      std::vector<std::string> copies = args;
      for (std::string& a : copies) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]), close(out[1]);
    toEngine_ = in[1], fromEngine_ = out[0];
  }
  ~Engine() {
    CloseInput();
    if (fromEngine_ >= 0) close(fromEngine_);
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool Started() const { return pid_ > 0 && toEngine_ >= 0; }

  void Send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(toEngine_, text.data(), text.size()), static_cast<ssize_t>(text.size())) << line;
  }

  // The next line within the time; false at its end or the output's.
  bool Line(std::string& line, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    for (;;) {
      const std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fromEngine_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(fromEngine_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // The lines up to and with the first that starts with head (the last of
  // them), within the time; with no such line, all there were.
  std::vector<std::string> Until(const std::string& head, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    std::vector<std::string> lines;
    std::string line;
    while (Line(line, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) {
      lines.push_back(line);
      if (line.rfind(head, 0) == 0) break;
    }
    return lines;
  }

  void CloseInput() {
    if (toEngine_ >= 0) close(toEngine_);
    toEngine_ = -1;
  }

  // The exit status once the engine has left within the time; -1 if it has not.
  int Exit(std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_)
        return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      usleep(10'000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int toEngine_ = -1, fromEngine_ = -1;
  int status_ = -1;
  std::string buffer_;
};

constexpr std::chrono::seconds kAnswer{60};  // a search of the solver's is well under
constexpr std::chrono::seconds kPrompt{5};   // an answer that comes at once

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The problems the solver answers within a few seconds (of
// ../shared/cases/mate/classics.tsv: the others take it minutes), with the
// lengths known from their sources.
struct Classic {
  const char* name;
  int length;  // -1: no mate
  const char* sfen;
};

const Classic kClassics[] = {
    {"basic_1 (頭金)", 1, "4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1"},
    {"classic_3 (古典3手詰)", 3, "3sks3/9/4S4/9/9/B8/9/9/9 b S2rb4g4n4l18p 1"},
    {"zuko_05 (将棋図巧 第5番)", 21, "n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P3gs2n2l16p 1"},
    {"nomate_bare (裸玉, 飛1枚)", -1, "4k4/9/9/9/9/9/9/9/9 b R2rb4g4s4n4l18p 1"},
};

// 将棋図巧 第1番: minutes for the solver, a search to stop.
constexpr const char* kLong = "1pG1B4/Gs+P6/pP7/n1ls5/3k5/nL4+r1b/1+p1p+R4/1S7/2N6 b SP2gn2l11p 1";

// One classic: its answer read off the engine's lines and played out.
void ExpectAnswer(Engine& engine, const Classic& c) {
  engine.Send("usinewgame");
  engine.Send(std::string("position sfen ") + c.sfen);
  engine.Send("go mate 60000");
  const std::vector<std::string> lines = engine.Until("checkmate", kAnswer);
  ASSERT_FALSE(lines.empty()) << c.name;
  const std::string& answer = lines.back();
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(StartsWith(lines[i], "info ")) << lines[i];
  if (c.length < 0) {
    EXPECT_EQ(answer, "checkmate nomate") << c.name;
    EXPECT_EQ(BruteMate(Problem(c.sfen), 3, true), kNoMateWithin) << c.name;
    return;
  }
  ASSERT_TRUE(StartsWith(answer, "checkmate ")) << c.name << ": " << answer;
  ASSERT_NE(answer, "checkmate nomate") << c.name;
  ASSERT_NE(answer, "checkmate timeout") << c.name;
  const shogi::Position pos = Problem(c.sfen);
  const std::vector<shogi::Move> line = UsiLine(pos, answer.substr(10));
  EXPECT_EQ(static_cast<int>(line.size()), c.length) << c.name << ": " << answer;
  ExpectLineMates(pos, line, c.name);
  if (c.length <= 3) {
    EXPECT_EQ(BruteMate(pos, c.length + 2, true), c.length) << c.name;
  }
}

// A GUI's whole session: the engine known by its first line "usi", the
// options set, lines it does not know, the classics in a row, a search
// stopped in the middle, one more after it, quit.
TEST(UsiSession, PlaysAGuiSession) {
  Engine engine({});
  ASSERT_TRUE(engine.Started());
  engine.Send("usi");
  const std::vector<std::string> hello = engine.Until("usiok", kPrompt);
  ASSERT_FALSE(hello.empty());
  EXPECT_EQ(hello.back(), "usiok");
  EXPECT_EQ(hello.front(), std::string("id name ranzo_mate ") + RANZO_VERSION);
  EXPECT_NE(
      std::find(hello.begin(), hello.end(), "option name USI_Hash type spin default 256 min 1 max 1048576"),
      hello.end());
  EXPECT_NE(
      std::find_if(hello.begin(), hello.end(),
                   [](const std::string& l) { return StartsWith(l, "option name NodeLimit type spin "); }),
      hello.end());
  engine.Send("setoption name USI_Hash value 32");
  engine.Send("setoption name NodeLimit value 0");
  // Lines to pass over: only readyok answers.
  for (const char* bad :
       {"joho", "gibberish position", "stop", "setoption name USI_Hash value much", "", "\t"})
    engine.Send(bad);
  engine.Send("isready");
  std::string line;
  ASSERT_TRUE(engine.Line(line, kAnswer));
  EXPECT_EQ(line, "readyok");

  for (const Classic& c : kClassics) ExpectAnswer(engine, c);

  // A search stopped once it has reported: the answer at once.
  engine.Send(std::string("position sfen ") + kLong);
  engine.Send("go mate infinite");
  const std::vector<std::string> first = engine.Until("info", std::chrono::seconds(20));
  ASSERT_EQ(first.size(), 1U);
  EXPECT_TRUE(std::regex_match(first[0], std::regex("info depth \\d+ nodes \\d+ nps \\d+ time \\d+")))
      << first[0];
  // A GUI asks isready while the engine searches too.
  engine.Send("isready");
  EXPECT_EQ(engine.Until("readyok", kPrompt).back(), "readyok");
  engine.Send("stop");
  const auto stopped = Clock::now();
  const std::vector<std::string> rest = engine.Until("checkmate", kPrompt);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back(), "checkmate timeout");
  EXPECT_LT(Clock::now() - stopped, kPrompt);

  // And the next problem after it, the table the stopped search left.
  ExpectAnswer(engine, kClassics[2]);
  engine.Send("quit");
  EXPECT_EQ(engine.Exit(kPrompt), 0);
}

// --usi: the engine without its first line "usi"; the end of its input is
// quit, the search running stopped and answered first.
TEST(UsiSession, EndsWithItsInput) {
  Engine engine({"--usi", "--hash", "32"});
  ASSERT_TRUE(engine.Started());
  engine.Send("isready");
  std::string line;
  ASSERT_TRUE(engine.Line(line, kPrompt));
  EXPECT_EQ(line, "readyok");
  ExpectAnswer(engine, kClassics[1]);
  engine.Send(std::string("position sfen ") + kLong);
  engine.Send("go mate infinite");
  engine.CloseInput();
  const std::vector<std::string> rest = engine.Until("checkmate", kPrompt);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back(), "checkmate timeout");
  EXPECT_EQ(engine.Exit(kPrompt), 0);
}

// A GUI sends its next go as soon as it reads an answer: the engine has
// finished its search by then, and takes the go (it once said its answer
// before it took itself for done, and a go that came in between was lost).
TEST(UsiSession, TakesAGoSentAsSoonAsTheAnswerIsRead) {
  Engine engine({"--usi", "--hash", "16"});
  ASSERT_TRUE(engine.Started());
  engine.Send(std::string("position sfen ") + kClassics[0].sfen);
  for (int round = 0; round < 300; ++round) {
    engine.Send("go mate 60000");
    const std::vector<std::string> lines = engine.Until("checkmate", kPrompt);
    ASSERT_FALSE(lines.empty()) << "round " << round;
    ASSERT_EQ(lines.back(), "checkmate G*5b") << "round " << round;
  }
  engine.Send("quit");
  EXPECT_EQ(engine.Exit(kPrompt), 0);
}

// go mate MS: the time given passes, the answer is timeout.
TEST(UsiSession, AnswersTimeoutWhenTheTimeIsUp) {
  Engine engine({"--usi"});
  ASSERT_TRUE(engine.Started());
  engine.Send(std::string("position sfen ") + kLong);
  engine.Send("go mate 300");
  const std::vector<std::string> lines = engine.Until("checkmate", std::chrono::seconds(20));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "checkmate timeout");
  engine.Send("quit");
  EXPECT_EQ(engine.Exit(kPrompt), 0);
}

// Only a first line "usi" makes the engine: SFEN lines are solved as
// before, one answer a line, and "usi" later is no SFEN.
TEST(UsiSession, SolvesSfenLinesAsBefore) {
  Engine engine({"--hash", "16"});
  ASSERT_TRUE(engine.Started());
  engine.Send("sfen 4k4/9/4P4/9/9/9/9/9/9 b G 1");
  engine.Send("usi");
  engine.CloseInput();
  std::string mate, usi;
  ASSERT_TRUE(engine.Line(mate, kAnswer));
  EXPECT_TRUE(std::regex_match(mate, std::regex("mate 1 \\d+ \\d+ G\\*5b"))) << mate;
  ASSERT_TRUE(engine.Line(usi, kPrompt));
  EXPECT_EQ(usi, "unknown 0 0 (no piece is called 'u')");
  EXPECT_EQ(engine.Exit(kPrompt), 0);
}

// A damaged board with two kings of one side is answered as no problem,
// and the lines after it are solved: it once crashed the whole run.
TEST(UsiSession, ALineWithTwoKingsLosesNoOtherLine) {
  Engine engine({"--hash", "16"});
  ASSERT_TRUE(engine.Started());
  engine.Send("sfen 9/7kS/4b4/5S3/7k1/9/9/9/4S2N1 b RSrb4g3n4l18p 1");
  engine.Send("sfen 4k4/9/4P4/9/9/9/9/9/9 b G 1");
  engine.CloseInput();
  std::string refused, mate;
  ASSERT_TRUE(engine.Line(refused, kAnswer));
  EXPECT_EQ(refused, "unknown 0 0 (two kings of one side)");
  ASSERT_TRUE(engine.Line(mate, kAnswer));
  EXPECT_TRUE(std::regex_match(mate, std::regex("mate 1 \\d+ \\d+ G\\*5b"))) << mate;
  EXPECT_EQ(engine.Exit(kPrompt), 0);
}

// --help and --version: what they say on standard output, exit 0.
struct Asked {
  const char* option;
  const char* head;  // the output's beginning
};

TEST(UsiSession, AnswersHelpAndVersion) {
  const Asked asked[] = {
      {"--help", "usage: ranzo_mate [--hash MB]"},
      {"--version", "ranzo_mate " RANZO_VERSION "\n"},
  };
  for (const Asked& a : asked) {
    Engine engine({a.option});
    ASSERT_TRUE(engine.Started());
    std::vector<std::string> lines;
    for (std::string line; engine.Line(line, kPrompt);) lines.push_back(line + "\n");
    std::string out;
    for (const std::string& l : lines) out += l;
    EXPECT_TRUE(StartsWith(out, a.head)) << a.option << ": " << out;
    EXPECT_EQ(engine.Exit(kPrompt), 0) << a.option;
  }
  // An option it does not know is still refused.
  Engine engine({"--hepl"});
  ASSERT_TRUE(engine.Started());
  EXPECT_EQ(engine.Exit(kPrompt), 2);
}

}  // namespace
}  // namespace ranzo::test
