#include "solution/replay.h"

#include <gtest/gtest.h>

#include <string>

#include "shogi/sfen.h"
#include "support/record_builder.h"

namespace ranzo {
namespace {

using notation::ResolveStatus;
using shogi::MakeBoardMove;
using shogi::MakeDrop;
using shogi::MakeSquare;
using test::Sjis;

// Attacker: 飛 and 金 in hand; the defender's king on 1c.
constexpr const char* kStart = "9/9/8k/9/9/9/9/9/9 b RG 1";

struct Played {
  Replay replay;
  std::string text;  // the line, kept alive while its moves point into it
};

void Play(Played& p, const char* utf8) {
  p.text = Sjis(utf8);
  p.replay.PlayLine(p.text);
}

TEST(Replay, ResolvesAndPlaysTheMovesOfALine) {
  for (const char* text :
       {"24飛同玉23金まで3手詰", "２四飛同玉２三金/", "24飛同玉23金\r\n", "24飛同玉23金以下逃れ"}) {
    SCOPED_TRACE(text);
    Played p;
    p.replay.Begin(test::ProblemFromSfen(kStart));
    Play(p, text);
    const auto& line = p.replay.Line();
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0].resolution.move, MakeDrop(MakeSquare(2, 4), shogi::kRook));
    EXPECT_EQ(line[1].resolution.move,
              MakeBoardMove(MakeSquare(1, 3), MakeSquare(2, 4), shogi::kKing, false));
    EXPECT_EQ(line[2].resolution.move, MakeDrop(MakeSquare(2, 3), shogi::kGold));
    EXPECT_EQ(line[1].text.size(), 4u);
    EXPECT_FALSE(p.replay.Stopped());
  }
}

TEST(Replay, TakesTheSquareOfTheLineBeforeForSame) {
  Played p;
  p.replay.Begin(test::ProblemFromSfen(kStart));
  Play(p, "24飛/");
  Play(p, "同玉23金");
  ASSERT_EQ(p.replay.Line().size(), 2u);
  EXPECT_EQ(p.replay.MovesBefore(), 1);
  EXPECT_EQ(p.replay.Line()[0].resolution.move,
            MakeBoardMove(MakeSquare(1, 3), MakeSquare(2, 4), shogi::kKing, false));
}

TEST(Replay, StopsAtTheFirstMoveThatFailsForTheRestOfTheProblem) {
  Played p;
  p.replay.Begin(test::ProblemFromSfen(kStart));
  Play(p, "24飛同玉23角22金");
  ASSERT_EQ(p.replay.Line().size(), 3u);
  EXPECT_EQ(p.replay.Line()[2].resolution.status, ResolveStatus::kNoMove);
  EXPECT_TRUE(p.replay.Stopped());
  Play(p, "23金まで");
  EXPECT_TRUE(p.replay.Line().empty());
  EXPECT_EQ(p.replay.MovesBefore(), 3);
  // The next problem starts afresh.
  p.replay.Begin(test::ProblemFromSfen(kStart));
  Play(p, "24飛");
  EXPECT_EQ(p.replay.Line().size(), 1u);
  EXPECT_FALSE(p.replay.Stopped());
}

// A lone lead byte behind the last move belongs to that move, which is then
// no move of the notation; the replay stops there and goes no further.
TEST(Replay, LoneLeadByteAtTheEndSpoilsTheLastMove) {
  Played p;
  p.replay.Begin(test::ProblemFromSfen(kStart));
  Play(p, "24飛同玉\x82");
  const auto& line = p.replay.Line();
  ASSERT_EQ(line.size(), 2u);
  EXPECT_TRUE(line[0].Resolved());
  EXPECT_EQ(line[1].text, Sjis("同玉\x82"));
  EXPECT_EQ(line[1].resolution.status, ResolveStatus::kUnknownWord);
  EXPECT_TRUE(p.replay.Stopped());
}

TEST(Replay, ResolvesNothingOnABoardThatCannotBeSetUp) {
  Played p;
  p.replay.Begin(test::ProblemFromSfen("9/9/9/9/9/9/9/9/9 b RG 1"));  // no defender's king
  EXPECT_EQ(p.replay.Setup(), SetupStatus::kNoDefenderKing);
  Play(p, "24飛");
  EXPECT_TRUE(p.replay.Line().empty());
  EXPECT_TRUE(p.replay.Stopped());
}

// A resolved move's KI2 text in the standard notation.
std::string Standard(const ReplayMove& m) {
  std::string text;
  m.played.AppendKi2(text, notation::SquareStyle::kStandard);
  return text;
}

TEST(Replay, WritesTheKi2TextOfEachMoveWhenAsked) {
  // 同飛 on rank 3 promotes by the old rule; the KI2 text says so.
  Played p{Replay({.ki2 = true}), {}};
  p.replay.Begin(test::ProblemFromSfen("k6n1/9/8p/9/9/9/9/8R/8R b - 1"));
  Play(p, "13飛同桂同飛");
  const auto& line = p.replay.Line();
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(Standard(line[0]), Sjis("１三飛不成"));
  EXPECT_EQ(line[0].resolution.implicit, notation::Implicit::kChoice);
  EXPECT_EQ(Standard(line[1]), Sjis("同桂"));
  EXPECT_EQ(Standard(line[2]), Sjis("同飛成"));
  EXPECT_EQ(line[2].resolution.implicit, notation::Implicit::kChoice);
}

}  // namespace
}  // namespace ranzo
