#include "mate/usi_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mate/brute.h"
#include "mate/support.h"
#include "mate/turn.h"
#include "shogi/usi.h"

namespace ranzo::mate {
namespace {

using shogi::Position;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The engine's lines after the commands, each search waited for.
std::vector<std::string> Session(const std::vector<std::string>& commands, UsiSettings settings = {}) {
  settings.hashMb = 16;
  std::ostringstream out;
  UsiEngine engine(out, settings);
  for (const std::string& c : commands) {
    if (!engine.Command(c)) break;
    engine.Wait();
  }
  engine.Wait();
  return Lines(out.str());
}

// The problems the solver answers in a moment (of the classics; the others
// take it minutes), the length known from their sources. The position as a
// GUI sends it: the defender's hand left out, or given whole, or reached
// through moves.
struct Classic {
  const char* name;
  int length;  // -1: no mate
  const char* position;
  const char* solved;  // the position the moves reach, the defender's hand left out
};

const Classic kClassics[] = {
    {"頭金", 1, "sfen 4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1", "4k4/9/4P4/9/9/9/9/9/9 b G 1"},
    {"頭金, the defender's hand left out", 1, "sfen 4k4/9/4P4/9/9/9/9/9/9 b G - 1",
     "4k4/9/4P4/9/9/9/9/9/9 b G 1"},
    {"頭金 after the king's move", 1, "sfen 3k5/9/4P4/9/9/9/9/9/9 w G 1 moves 6a5a",
     "4k4/9/4P4/9/9/9/9/9/9 b G 1"},
    {"古典3手詰", 3, "sfen 3sks3/9/4S4/9/9/B8/9/9/9 b S2rb4g4n4l18p 1", "3sks3/9/4S4/9/9/B8/9/9/9 b S 1"},
    {"将棋図巧 第5番", 21, "sfen n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P3gs2n2l16p 1",
     "n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P 1"},
    {"裸玉 (a lone rook)", -1, "sfen 4k4/9/9/9/9/9/9/9/9 b R2rb4g4s4n4l18p 1", "4k4/9/9/9/9/9/9/9/9 b R 1"},
};

// The main line played from the problem: every move legal, the attacker's
// checks, a mate at the end, as long as the problem is known to be; the
// short ones searched again by brute force for a shorter mate.
TEST(UsiEngine, AnswersTheClassicsWithTheirMainLines) {
  for (const Classic& c : kClassics) {
    const std::vector<std::string> out = Session(
        {"usi", "isready", "usinewgame", std::string("position ") + c.position, "go mate 60000", "quit"});
    ASSERT_FALSE(out.empty()) << c.name;
    const std::string& answer = out.back();
    if (c.length < 0) {
      EXPECT_EQ(answer, "checkmate nomate") << c.name;
      EXPECT_EQ(test::BruteMate(test::Problem(c.solved), 3, true), test::kNoMateWithin) << c.name;
      continue;
    }
    ASSERT_TRUE(StartsWith(answer, "checkmate ")) << c.name << ": " << answer;
    const std::string moves = answer.substr(10);
    const Position pos = test::Problem(c.solved);
    const std::vector<shogi::Move> line = test::UsiLine(pos, moves);
    EXPECT_EQ(static_cast<int>(line.size()), c.length) << c.name << ": " << moves;
    test::ExpectLineMates(pos, line, c.name);
    if (c.length <= 3) {
      EXPECT_EQ(test::BruteMate(pos, c.length + 2, true), c.length) << c.name;
    }
    // The line is the pv of the info line before the answer.
    ASSERT_GE(out.size(), 2U);
    const std::string& info = out[out.size() - 2];
    EXPECT_TRUE(StartsWith(info, "info depth " + std::to_string(c.length) + " nodes ")) << info;
    EXPECT_NE(info.find(" pv " + moves), std::string::npos) << info;
  }
}

// A GUI's position of gote to move: the mate of gote's, its moves in the
// GUI's own squares. 頭金 by gote is worked out by hand; the classics are the
// sente problems turned round, and the answer turned back must mate the
// problem as sente's own answer does.
TEST(UsiEngine, AnswersGoteToMoveInTheGuisSquares) {
  {
    const std::vector<std::string> out =
        Session({"position sfen 9/9/9/9/9/9/4p4/9/4K4 w g 1", "go mate 60000"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "checkmate G*5h");
  }
  for (const Classic& c : kClassics) {
    if (c.length < 0) continue;
    const Position sente = test::Problem(c.solved);
    Position gote;
    ASSERT_EQ(shogi::ReadSfen(c.solved, gote), "") << c.name;
    gote = TurnRound(gote);
    const std::vector<std::string> out =
        Session({"position sfen " + shogi::WriteSfen(gote), "go mate 60000"});
    ASSERT_FALSE(out.empty()) << c.name;
    ASSERT_TRUE(StartsWith(out.back(), "checkmate ")) << c.name << ": " << out.back();
    // Read on the GUI's position (legal there), then turned back to sente's.
    const std::vector<shogi::Move> guiLine = test::UsiLine(TurnRound(sente), out.back().substr(10));
    EXPECT_EQ(static_cast<int>(guiLine.size()), c.length) << c.name;
    std::vector<shogi::Move> line(guiLine.size());
    std::transform(guiLine.begin(), guiLine.end(), line.begin(), [](shogi::Move m) { return TurnRound(m); });
    test::ExpectLineMates(sente, line, c.name);
  }
}

TEST(UsiEngine, IntroducesItselfAndItsOptions) {
  UsiSettings settings;
  settings.name = "ranzo_mate 9.99";
  settings.nodeLimit = 12345;
  const std::vector<std::string> out = Session({"usi"}, settings);
  const std::vector<std::string> expected = {
      "id name ranzo_mate 9.99",
      "id author the ranzo32 developers",
      "option name USI_Hash type spin default 16 min 1 max 1048576",
      "option name NodeLimit type spin default 12345 min 0 max 9223372036854775807",
      "usiok",
  };
  EXPECT_EQ(out, expected);
}

// Lines the engine does not know, or that mean nothing where they come, are
// passed over: unknown words up to one it knows, the rest of the line read.
struct Ignored {
  const char* what;
  std::vector<std::string> commands;
  std::vector<std::string> expected;
};

const Ignored kIgnored[] = {
    {"an unknown word before a command", {"joho isready"}, {"readyok"}},
    {"unknown words alone", {"hello world", "", "   ", "isready"}, {"readyok"}},
    {"stop with no search", {"stop", "isready"}, {"readyok"}},
    {"a hash that is no count", {"setoption name USI_Hash value lots", "usi"}, {}},
    {"a hash of 0", {"setoption name USI_Hash value 0", "usi"}, {}},
    {"an option the engine lacks", {"setoption name Ponder value true", "isready"}, {"readyok"}},
    {"a game's go", {"position startpos", "go btime 1000 wtime 1000"}, {"bestmove resign"}},
    {"line ends of CR LF", {"isready\r"}, {"readyok"}},
    {"commands of a game", {"usinewgame", "gameover win", "ponderhit", "isready"}, {"readyok"}},
};

TEST(UsiEngine, PassesOverWhatItDoesNotKnow) {
  for (const Ignored& c : kIgnored) {
    std::vector<std::string> out = Session(c.commands);
    // The option lines of usi show the hash as it stands.
    if (c.commands.back() == "usi") {
      ASSERT_EQ(out.size(), 5U) << c.what;
      EXPECT_EQ(out[2], "option name USI_Hash type spin default 16 min 1 max 1048576") << c.what;
      continue;
    }
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

// Positions the solver does not take are answered notimplemented with the
// reason, never "nomate": the engine does not know there is none.
struct Refused {
  const char* what;
  std::vector<std::string> commands;
  const char* reason;
};

const Refused kRefused[] = {
    {"no position", {}, "info string no position"},
    {"gote to move, sente in check",
     {"position sfen 4k4/9/9/9/9/9/9/4p4/4K4 w G 1"},
     "info string gote to move, and sente has no king or is in check"},
    {"gote to move, no king of sente's",
     {"position sfen 4k4/9/9/9/9/9/9/9/9 w G 1"},
     "info string gote to move, and sente has no king or is in check"},
    {"no king to mate",
     {"position sfen 9/9/9/9/9/9/9/9/4K4 b G 1"},
     "info string the side not to move has no king to mate"},
    {"gote in check",
     {"position sfen 4k4/4P4/9/9/9/9/9/9/9 b G 1"},
     "info string the side not to move is in check"},
    {"an illegal move",
     {"position sfen 4k4/9/4P4/9/9/9/9/9/9 b G 1 moves 5c5a"},
     "info string the move 5c5a"},
    {"a move of no piece", {"position startpos moves 5e5d"}, "info string the move 5e5d"},
    {"a bad board", {"position sfen 4k4/9/4P4/9/9/9/9/9 b G 1"}, "info string the position: "},
    {"a bad side", {"position sfen 4k4/9/4P4/9/9/9/9/9/9 x G 1"}, "info string the position: "},
    // A damaged board with a second king of the defender once crashed the search.
    {"two kings of one side",
     {"position sfen 9/7kS/4b4/5S3/7k1/9/9/9/4S2N1 b RSrb4g3n4l18p 1"},
     "info string the position: two kings of one side"},
    {"a position command of neither kind", {"position somewhere"}, "info string no position"},
    {"a good position spoilt by a bad one",
     {"position sfen 4k4/9/4P4/9/9/9/9/9/9 b G 1", "position sfen 4k4/9/4Q4/9/9/9/9/9/9 b G 1"},
     "info string the position: "},
};

TEST(UsiEngine, AnswersNotImplementedForPositionsTheSolverDoesNotTake) {
  for (const Refused& c : kRefused) {
    std::vector<std::string> commands = c.commands;
    commands.push_back("go mate 1000");
    const std::vector<std::string> out = Session(commands);
    ASSERT_EQ(out.size(), 2U) << c.what;
    EXPECT_TRUE(StartsWith(out[0], c.reason)) << c.what << ": " << out[0];
    EXPECT_EQ(out[1], "checkmate notimplemented") << c.what;
  }
}

const char* const kZuko01 = "sfen 1pG1B4/Gs+P6/pP7/n1ls5/3k5/nL4+r1b/1+p1p+R4/1S7/2N6 b SP2gn2l11p 1";
const char* const kZuko05 = "sfen n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P3gs2n2l16p 1";

std::uint64_t NodesOf(const std::string& info) {
  const std::size_t at = info.find(" nodes ");
  return at == std::string::npos ? 0 : std::stoull(info.substr(at + 7));
}

// The limits end a search with "timeout"; the next search, without them,
// still finds the mate (what the cut search left in the table misleads it
// in nothing).
TEST(UsiEngine, AnswersTimeoutAtItsLimits) {
  {
    const std::vector<std::string> out =
        Session({"setoption name NodeLimit value 1000", std::string("position ") + kZuko05,
                 "go mate infinite", "setoption name NodeLimit value 0", "go mate infinite"});
    std::vector<std::string> answers;
    for (const std::string& line : out)
      if (StartsWith(line, "checkmate")) answers.push_back(line);
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[0], "checkmate timeout");
    EXPECT_TRUE(StartsWith(answers[1], "checkmate B*6c ")) << answers[1];
    const std::vector<shogi::Move> line =
        test::UsiLine(test::Problem(std::string(kZuko05).substr(5)), answers[1].substr(10));
    EXPECT_EQ(line.size(), 21U);
    test::ExpectLineMates(test::Problem(std::string(kZuko05).substr(5)), line, "将棋図巧 第5番");
    // The info line of the cut search counts no more nodes than the limit
    // and a little more for the step that reached it.
    const auto cut = std::find(out.begin(), out.end(), answers[0]);
    ASSERT_NE(cut, out.begin());
    EXPECT_LE(NodesOf(*(cut - 1)), 1100U) << *(cut - 1);
    EXPECT_GE(NodesOf(*(cut - 1)), 1000U) << *(cut - 1);
  }
  {
    // 将棋図巧 第1番 takes the solver minutes: 200 ms are not enough.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> out = Session({std::string("position ") + kZuko01, "go mate 200"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "checkmate timeout");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  }
}

// stop and quit in the middle of a search: the answer comes at once, with
// what is known (here: nothing yet), and quit leaves.
TEST(UsiEngine, StopAndQuitEndTheSearch) {
  for (const std::string last : {"stop", "quit"}) {
    std::ostringstream out;
    UsiSettings settings;
    settings.hashMb = 16;
    UsiEngine engine(out, settings);
    ASSERT_TRUE(engine.Command(std::string("position ") + kZuko01));
    ASSERT_TRUE(engine.Command("go mate infinite"));
    // A second go while one runs is passed over.
    ASSERT_TRUE(engine.Command("go mate infinite"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(engine.Command(last), last == "stop") << last;
    engine.Wait();
    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_FALSE(lines.empty()) << last;
    EXPECT_EQ(lines.back(), "checkmate timeout") << last;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "checkmate timeout"), 1) << last;
  }
}

// Two positions in a row with one table, as a GUI sends them: each answered
// for itself.
TEST(UsiEngine, AnswersPositionsInARow) {
  const std::vector<std::string> out = Session({
      "position sfen 4k4/9/9/9/9/9/9/9/9 b R 1",
      "go mate 10000",
      "position sfen 4k4/9/4P4/9/9/9/9/9/9 b G 1",
      "go mate 10000",
      "position sfen 4k4/9/9/9/9/9/9/9/9 b R 1",
      "go mate 10000",
  });
  std::vector<std::string> answers;
  for (const std::string& line : out)
    if (StartsWith(line, "checkmate")) answers.push_back(line);
  const std::vector<std::string> expected = {"checkmate nomate", "checkmate G*5b", "checkmate nomate"};
  EXPECT_EQ(answers, expected);
  EXPECT_EQ(test::BruteMate(test::Problem("4k4/9/4P4/9/9/9/9/9/9 b G 1"), 3, true), 1);
}

}  // namespace
}  // namespace ranzo::mate
