#include "mate/verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mate/brute.h"
#include "mate/support.h"
#include "shogi/movegen.h"
#include "shogi/usi.h"

namespace ranzo::mate {
namespace {

using shogi::Move;
using shogi::Position;
using test::BruteMate;
using test::kNoMateWithin;
using test::Problem;
using test::UsiLine;

// Whether the defender to move is mated within limit plies, by the brute force.
bool BruteMated(const Position& pos, int limit) { return test::BruteDefence(pos, limit, true) <= limit; }

void ExpectNoSecondMate(const Position& start, const Solution& s) {
  test::ExpectNoSecondMate(start, s.line, s.left);
}

Position After(const Position& start, const std::vector<Move>& line, int plies) {
  Position pos = start;
  for (int i = 0; i < plies; ++i) pos.Play(line[static_cast<std::size_t>(i)]);
  return pos;
}

struct Case {
  const char* what;
  const char* sfen;  // the defender holds the rest
  const char* given;
  Code code;
  int length;        // -1: no mate
  int ply;           // where the fault shows, -1 nowhere
  const char* move;  // the move there, in USI
};

// Sound problems, and mutations of them: a piece added that mates a second
// way or sooner, a piece taken away, a piece left over, the defender's
// longer line left out of the given one.
const Case kCases[] = {
    {"頭金", "4k4/9/4P4/9/9/9/9/9/9 b G 1", "G*5b", Code::kSound, 1, -1, ""},
    {"古典3手詰", "3sks3/9/4S4/9/9/B8/9/9/9 b S 1", "9f5b+ 4a5b S*4b", Code::kSound, 3, -1, ""},
    // Two defences last as long; the given one leaves the attacker's gold
    // in hand, the other ends clean and is the main line.
    {"the clean line of two", "7S1/7k1/9/7P1/9/9/9/9/9 b GS 1", "G*2c 2b3a 2a3b+", Code::kSound, 3, -1, ""},
    {"a gold on 7二 mates by S*6b too", "3sks3/2G6/4S4/9/9/B8/9/9/9 b S 1", "9f5b+ 4a5b S*4b", Code::kDual, 3,
     0, "S*6b"},
    {"a gold on 3二 mates at once", "3sks3/6G2/4S4/9/9/B8/9/9/9 b S 1", "9f5b+ 4a5b S*4b", Code::kDual, 1, 0,
     "3b4a"},
    {"without the silver in hand", "3sks3/9/4S4/9/9/B8/9/9/9 b - 1", "9f5b+ 4a5b", Code::kNoMate, -1, 1,
     "4a5b"},
    {"the given gold misses the mate", "4k4/9/4P4/9/9/9/9/9/9 b G 1", "G*4b", Code::kNoMateAndDual, 1, 1, ""},
    {"a silver left over", "4k4/9/4P4/9/9/9/9/9/9 b GS 1", "G*5b", Code::kPiecesLeft, 1, -1, ""},
    {"the given defence gives up early", "1k7/9/R1R6/9/9/9/9/9/9 b L 1", "9c8c+ 8a9a L*9b", Code::kLongerSide,
     5, 1, "P*8b"},
    {"no given line", "4k4/9/4P4/9/9/9/9/9/9 b G 1", "", Code::kSound, 1, -1, ""},
};

TEST(Verdict, JudgesSoundProblemsAndTheirMutations) {
  Judge judge({.hashBytes = 20 << 20});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Position pos = Problem(c.sfen);
    const std::vector<Move> given = UsiLine(pos, c.given);
    const Verdict v = judge.Decide(pos, given, static_cast<int>(given.size()));
    EXPECT_EQ(v.code, c.code);
    EXPECT_EQ(v.ply.value_or(-1), c.ply);
    if (*c.move) {
      EXPECT_EQ(shogi::UsiMove(v.move), c.move);
    }
    const Solution& s = v.solution;
    if (c.length < 0) {
      EXPECT_EQ(s.outcome, Outcome::kDisproven);
      EXPECT_EQ(BruteMate(pos, 7, true), kNoMateWithin);
    } else {
      ASSERT_TRUE(s.exact);
      EXPECT_EQ(s.length, c.length);
      EXPECT_EQ(BruteMate(pos, 7, true), c.length);
      test::ExpectLineMates(pos, s.line, c.what);
      EXPECT_EQ(v.plain.status, PlainLength::Status::kSame);  // no interposition here is futile
    }
    // Every fault shown is confirmed by the brute force.
    switch (v.code) {
      case Code::kDual:
        if (v.early) {
          EXPECT_LT(s.length, static_cast<int>(given.size()));
        } else {
          // The second move mates within what is left.
          ASSERT_TRUE(v.ply);
          Position child = After(pos, s.line, *v.ply);
          const int left = s.left[static_cast<std::size_t>(*v.ply)];
          EXPECT_GT(left, 1);
          child.Play(v.move);
          EXPECT_TRUE(BruteMated(child, left - 1));
        }
        break;
      case Code::kNoMate:
      case Code::kNoMateAndDual: {
        ASSERT_TRUE(v.onGiven);
        ASSERT_TRUE(v.ply);
        Position child = After(pos, given, *v.ply);
        child.Play(v.move);
        EXPECT_EQ(BruteMate(child, 7, true), kNoMateWithin) << shogi::UsiMove(v.move);
        break;
      }
      case Code::kLongerSide: {
        // The main line's defence lasts longer than the given line's rest.
        ASSERT_TRUE(v.ply);
        Position child = After(pos, s.line, *v.ply);
        child.Play(v.move);
        EXPECT_EQ(BruteMate(child, 7, true), s.length - *v.ply - 1);
        EXPECT_GT(s.length, static_cast<int>(given.size()));
        break;
      }
      case Code::kPiecesLeft:
        EXPECT_EQ(v.left.Count(shogi::kSilver), 1);
        EXPECT_EQ(v.left.Count(shogi::kGold), 0);
        break;
      default:
        break;
    }
    if (v.code == Code::kSound || v.code == Code::kPiecesLeft) {
      const Position end = After(pos, s.line, static_cast<int>(s.line.size()));
      EXPECT_EQ(Hand::Of(end, shogi::kAttacker).Empty(), v.code == Code::kSound);
      ExpectNoSecondMate(pos, s);
    }
  }
}

// Second mates the conventions do not count: any mate at the last move, the
// same piece checking from another distance on its line (the lance of 1三 or
// 1四, the bishop of 3四 or 4五). Each twin is shown to mate as well.
struct Excepted {
  const char* sfen;  // the defender's hand as given
  int ply;           // the main line's move with a twin, or -1: the last
  const char* twin;
};

const Excepted kExcepted[] = {
    {"4p1k1g/4Sp2p/6+P2/9/9/9/9/9/9 b N2r2b3g3s3n4l14p 1", -1, ""},
    {"7gk/6G2/9/9/9/9/9/9/9 b NL2r2b2g4s3n3l18p 1", 0, "L*1d"},
    {"8k/6S2/8N/9/9/9/9/9/9 b B2rb4g3s3n4l18p 1", 2, "B*4e"},
};

TEST(Verdict, ExceptsTheLastMoveAndAChoiceOfDistance) {
  Judge judge({.hashBytes = 16 << 20, .plainLength = false});
  for (const Excepted& e : kExcepted) {
    SCOPED_TRACE(e.sfen);
    Position pos;
    ASSERT_EQ(shogi::ReadSfen(e.sfen, pos), "");
    const Verdict v = judge.Decide(pos, {}, 0);
    EXPECT_EQ(v.code, Code::kSound);
    const Solution& s = v.solution;
    ASSERT_TRUE(s.exact);
    EXPECT_EQ(BruteMate(pos, 7, true), s.length);
    ExpectNoSecondMate(pos, s);
    const int ply = e.ply >= 0 ? e.ply : s.length - 1;
    const Position before = After(pos, s.line, ply);
    if (e.ply >= 0) {
      Position twin = before;
      twin.Play(test::UsiLine(before, e.twin)[0]);
      EXPECT_TRUE(BruteMated(twin, s.length - ply - 1));
      continue;
    }
    int mates = 0;
    shogi::MoveList moves;
    shogi::GenerateMoves(before, moves);
    for (const Move& m : moves) {
      Position child = before;
      child.Play(m);
      if (child.InCheck(shogi::kDefender) && BruteMated(child, 0)) ++mates;
    }
    EXPECT_GE(mates, 2);
  }
}

// A drop between a checker from afar and the king that is simply taken is
// not counted; the length with every interposition counted is reported
// beside it.
TEST(Verdict, ReportsThePlainLengthWhereFutileDropsCount) {
  Position pos;
  ASSERT_EQ(shogi::ReadSfen("9/6k2/3R5/9/8l/9/9/9/9 b RBb 1", pos), "");
  Judge judge({.hashBytes = 20 << 20});
  const Verdict v = judge.Decide(pos, {}, 0);
  EXPECT_EQ(v.solution.length, 5);
  EXPECT_EQ(v.plain.status, PlainLength::Status::kDiffers);
  EXPECT_EQ(v.plain.length, 7);
  EXPECT_EQ(BruteMate(pos, 7, true), 5);
  EXPECT_EQ(BruteMate(pos, 7, false), 7);
  // A judge asked for no plain length searches none.
  Judge rulesAlone({.hashBytes = 16 << 20, .plainLength = false});
  const Verdict alone = rulesAlone.Decide(pos, {}, 0);
  EXPECT_EQ(alone.solution.length, 5);
  EXPECT_EQ(alone.plain.status, PlainLength::Status::kNotSearched);
}

// The old records show a futile interposition with its capture: the given
// line's 3二角 and 同飛成 are not counted, so its 7 plies are the problem's 5.
TEST(Verdict, AFutileInterpositionInTheGivenLineIsNotCounted) {
  Position pos;
  ASSERT_EQ(shogi::ReadSfen("9/6k2/3R5/9/8l/9/9/9/9 b RBb 1", pos), "");
  const std::vector<Move> given = UsiLine(pos, "B*1d 3b4b R*2b B*3b 2b3b+ 4b5a B*7c");
  Judge judge({.hashBytes = 16 << 20, .plainLength = false});
  const Verdict v = judge.Decide(pos, given, 5);
  // No second mate on the main line; the side line 3一玉 has one.
  EXPECT_EQ(v.code, Code::kDual);
  ASSERT_FALSE(v.sideLine.empty());
  EXPECT_EQ(static_cast<int>(v.sideLine.size()), v.ply.value_or(-1));
  test::ExpectSideSecondMate(pos, v.sideLine, v.move);
  EXPECT_EQ(v.givenLength, std::optional<int>(5));
  EXPECT_EQ(v.departs, std::optional<int>(3));  // the main line answers 2二飛 with a real move
  EXPECT_EQ(BruteMate(pos, 7, true), 5);
  EXPECT_TRUE(BruteMated(After(pos, given, 7), 0));
}

// A lone rook checks from 2三 and 3三 for ever, the king going between 3一
// and 2二: a repetition, no mate at any length.
TEST(Verdict, ChecksThatOnlyRepeatAreNoMate) {
  const Position pos = Problem("6k2/9/7R1/9/9/9/9/9/9 b - 1");
  Position cycle = pos;
  for (const Move& m : UsiLine(pos, "2c3c 3a2b 3c2c 2b3a")) {
    shogi::MoveList legal;
    shogi::GenerateMoves(cycle, legal);
    ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end());
    cycle.Play(m);
  }
  EXPECT_EQ(cycle.BoardKey(), pos.BoardKey());
  Judge judge({.hashBytes = 16 << 20, .plainLength = false});
  const Verdict v = judge.Decide(pos, UsiLine(pos, "2c3c 3a2b 3c2c 2b3a"), 0);
  EXPECT_EQ(v.code, Code::kNoMate);
  EXPECT_EQ(judge.Search().LastBound(), kNoBound);
  EXPECT_EQ(BruteMate(pos, 9, true), kNoMateWithin);
}

// 将棋図巧 第5番: at move 15 the lance's 62香成 mates within the seven
// plies left as well as the main line's 62銀成, the brute force agrees; but
// it only changes the order of the two captures on 6二: with 同銀 it is
// answered the same, 62銀成 follows, and 同玉 reaches the main line's
// position after move 18 (same board, same hands). A change of move order
// (手順前後), no second mate. The seven plies from move 15 are the
// constructed case of their own, the swap at their first move.
TEST(Verdict, AChangeOfMoveOrderIsNoSecondMate) {
  struct Swap {
    const char* sfen;   // the defender holds the rest
    const char* given;  // the book's line (the defender has others of the length)
    int ply;            // the main line's move with the alternative
  };
  for (const Swap& c : {Swap{"n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P 1",
                             "B*6c 7d8d 9g9c+ 8d9c 8b9b 9c8c P*8d 8c8d P*8e 8d8c 8a8b 7c8b 6c7d+ 8c7b "
                             "5a6b+ 6a6b 6f6b+ 7b6b G*6c 6b7a S*7b",
                             14},
                        Swap{"n2sS4/Rskg5/9/2+B6/1Pn6/3L5/9/9/9 b - 1", "", 0}}) {
    SCOPED_TRACE(c.sfen);
    const Position pos = Problem(c.sfen);
    Judge judge({.hashBytes = 16 << 20, .plainLength = false});
    const Verdict v = judge.Decide(pos, UsiLine(pos, c.given), 0);
    const std::vector<Move>& line = v.solution.line;
    ASSERT_EQ(v.swap.ply, c.ply);
    EXPECT_FALSE(v.code == Code::kDual && v.ply == c.ply);  // not taken for a second mate
    EXPECT_EQ(shogi::UsiMove(v.swap.alternative), "6f6b+");
    EXPECT_EQ(shogi::UsiMove(line[static_cast<std::size_t>(c.ply)]), "5a6b+");
    Position twin = After(pos, line, c.ply), main = twin;
    twin.Play(v.swap.alternative);
    main.Play(line[static_cast<std::size_t>(c.ply)]);
    EXPECT_TRUE(BruteMated(twin, 6));
    EXPECT_TRUE(BruteMated(main, 6));
    // The alternative line rejoins the main line: the rules engine plays
    // it, and some answer to its third move gives the main line's board.
    Position alt = twin;
    for (const Move& m : {v.swap.answer, v.swap.then}) {
      shogi::MoveList legal;
      shogi::GenerateMoves(alt, legal);
      ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << shogi::UsiMove(m);
      alt.Play(m);
    }
    const std::string rejoined = shogi::WriteSfen(After(pos, line, c.ply + 4));
    shogi::MoveList answers;
    shogi::GenerateMoves(alt, answers);
    EXPECT_TRUE(std::any_of(answers.begin(), answers.end(), [&](const Move& m) {
      Position next = alt;
      next.Play(m);
      return shogi::WriteSfen(next) == rejoined;
    }));
  }
}

// Another second move that reaches no position of the main line stays a
// second mate: the gold on 7二 (above) and S*6b, whose line keeps the
// bishop's horse apart from the main line's.
TEST(Verdict, AnAlternativeThatRejoinsNothingIsASecondMate) {
  const Position pos = Problem("3sks3/2G6/4S4/9/9/B8/9/9/9 b S 1");
  Judge judge({.hashBytes = 16 << 20, .plainLength = false});
  const Verdict v = judge.Decide(pos, UsiLine(pos, "9f5b+ 4a5b S*4b"), 3);
  EXPECT_EQ(v.code, Code::kDual);
  EXPECT_FALSE(v.swap.ply);
  EXPECT_EQ(shogi::UsiMove(v.move), "S*6b");
  Position child = pos;
  child.Play(v.move);
  EXPECT_TRUE(BruteMated(child, 2));
}

// Limits hit leave the verdict undecided: never 不詰.
TEST(Verdict, ALimitHitIsUndecided) {
  const Position pos = Problem("n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P 1");  // 21 plies
  Judge judge({.hashBytes = 16 << 20, .plainLength = false});
  for (const std::uint64_t nodes : {1, 100, 3000}) {
    Limits limits;
    limits.nodes = nodes;
    judge.SetLimits(limits);
    EXPECT_EQ(judge.Decide(pos, {}, 21).code, Code::kUndecided) << nodes;
  }
}

}  // namespace
}  // namespace ranzo::mate
