#include "mate/turn.h"

#include <gtest/gtest.h>

#include <string>

#include "mate/brute.h"
#include "mate/line.h"
#include "mate/solver.h"
#include "mate/support.h"
#include "shogi/usi.h"

namespace ranzo::mate {
namespace {

using shogi::Position;

// Problems of 先手 and the same problems set for 後手, turned round by hand
// (ranks and files read backwards, upper and lower case swapped).
struct Pair {
  const char* first;   // 先手 to move
  const char* second;  // the same, 後手 to move
  bool futileRule;
  bool rest;           // the defender holds every piece left, else the hand written
  int length;          // -1: no mate; both searched again by brute force below
  const char* opener;  // 後手's first move in its own squares, worked out by hand; "" to skip
};

const Pair kPairs[] = {
    // 頭金: the gold dropped in front of the king, on the pawn's head.
    {"4k4/9/4P4/9/9/9/9/9/9 b G 1", "9/9/9/9/9/9/4p4/9/4K4 w g 1", true, true, 1, "G*5h"},
    {"3sks3/9/4S4/9/9/B8/9/9/9 b S 1", "9/9/9/8b/9/9/4s4/9/3SKS3 w s 1", true, true, 3, ""},
    // A futile interposition: 5 plies under the rule, 7 with every drop counted.
    {"9/6k2/3R5/9/8l/9/9/9/9 b RBb 1", "9/9/9/9/L8/9/5r3/2K6/9 w Brb 1", true, false, 5, ""},
    {"9/6k2/3R5/9/8l/9/9/9/9 b RBb 1", "9/9/9/9/L8/9/5r3/2K6/9 w Brb 1", false, false, 7, ""},
    // 裸玉: a lone rook.
    {"4k4/9/9/9/9/9/9/9/9 b R 1", "9/9/9/9/9/9/9/9/4K4 w r 1", true, true, -1, ""},
};

Position Read(const std::string& sfen) {
  Position pos;
  EXPECT_EQ(shogi::ReadSfen(sfen, pos), "") << sfen;
  return pos;
}

TEST(TurnRound, GivesTheMirrorWrittenByHand) {
  for (const Pair& p : kPairs) {
    const Position first = Read(p.first), second = Read(p.second);
    EXPECT_TRUE(SecondPlayerMates(second)) << p.second;
    EXPECT_FALSE(SecondPlayerMates(first)) << p.first;
    EXPECT_EQ(shogi::WriteSfen(TurnRound(second)), shogi::WriteSfen(first)) << p.second;
    EXPECT_EQ(shogi::WriteSfen(TurnRound(first)), shogi::WriteSfen(second)) << p.first;
  }
}

TEST(TurnRound, TakesNoPositionThatIsNoProblemOf後手) {
  const char* const kNot[] = {
      "9/9/9/9/9/9/9/4r4/4K4 w - 1",  // 先手's king in check: 後手 would take it
      "4k4/9/9/9/9/9/9/9/9 w R 1",    // no king of 先手's
      "9/9/9/9/9/9/4p4/9/4K4 b g 1",  // 先手 to move
  };
  for (const char* sfen : kNot) EXPECT_FALSE(SecondPlayerMates(Read(sfen))) << sfen;
}

// 後手's problem solved turned round: the length of 先手's problem (brute
// force on both), the line turned back and again replaying in 先手's
// problem as written by hand, and the opening move in 後手's own squares.
TEST(TurnRound, SolvesProblemsOf後手AsThoseOf先手) {
  for (const Pair& p : kPairs) {
    const std::string what = std::string(p.second) + (p.futileRule ? " (rule)" : " (plain)");
    Position first = Read(p.first), turned = TurnRound(Read(p.second));
    if (p.rest) {
      test::GiveTheRestToTheDefender(first);
      test::GiveTheRestToTheDefender(turned);
    }
    const int brute = p.length < 0 ? 3 : p.length;
    const int want = p.length < 0 ? test::kNoMateWithin : p.length;
    EXPECT_EQ(test::BruteMate(first, brute, p.futileRule), want) << what;
    EXPECT_EQ(test::BruteMate(turned, brute, p.futileRule), want) << what;
    Solver solver(16 << 20);
    solver.CountFutileDrops(p.futileRule);
    const Solution s = Solve(solver, turned);
    if (p.length < 0) {
      EXPECT_EQ(s.outcome, Outcome::kDisproven) << what;
      continue;
    }
    ASSERT_EQ(s.outcome, Outcome::kProven) << what;
    EXPECT_TRUE(s.exact) << what;
    EXPECT_EQ(s.length, p.length) << what;
    ASSERT_FALSE(s.line.empty()) << what;
    std::vector<shogi::Move> back;
    for (const shogi::Move& m : s.line) back.push_back(TurnRound(TurnRound(m)));
    // A futile drop shown in the line is followed by moves not counted.
    if (p.rest || !p.futileRule) test::ExpectLineMates(first, back, what);
    if (*p.opener != '\0') {
      EXPECT_EQ(shogi::UsiMove(TurnRound(s.line[0])), p.opener) << what;
    }
  }
}

}  // namespace
}  // namespace ranzo::mate
