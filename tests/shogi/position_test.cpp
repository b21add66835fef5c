#include "shogi/position.h"

#include <gtest/gtest.h>

#include <random>

#include "shogi/movegen.h"
#include "shogi/sfen.h"
#include "shogi/usi.h"
#include "support/record_builder.h"

namespace ranzo::shogi {
namespace {

using test::PositionFromSfen;
using test::UsiMove;

TEST(PositionPlay, MovesTakesPromotesAndDrops) {
  struct Case {
    const char* sfen;
    const char* move;
    int file, rank;  // the square looked at afterwards
    Cell cell;
    int handKind;  // of the mover
    int handCount;
  };
  constexpr Cell A = kAttackerFlag;
  const Case cases[] = {
      {"4k4/9/9/9/9/9/9/4G4/9 b - 1", "5h5g", 5, 8, kEmpty, kGold, 0},
      {"4k4/9/9/9/9/9/9/4G4/9 b - 1", "5h5g", 5, 7, A | kGold, kGold, 0},
      {"4k4/9/9/4+r4/4G4/9/9/9/9 b - 1", "5e5d", 5, 4, A | kGold, kRook, 1},  // 龍 taken: a 飛
      {"4k4/9/9/4+p4/4G4/9/9/9/9 b P 1", "5e5d", 5, 4, A | kGold, kPawn, 2},  // と taken: a 歩
      {"4k4/9/4S4/9/9/9/9/9/9 b - 1", "5c4d+", 4, 4, A | (kSilver + 8), kSilver, 0},
      {"4k4/9/9/9/9/9/9/9/9 b 2N 1", "N*5e", 5, 5, A | kKnight, kKnight, 1},
      {"4K4/9/9/9/9/9/9/4s4/9 w b 1", "5h6i+", 6, 9, kSilver + 8, kSilver, 0},
      {"4K4/9/4P4/9/9/9/9/9/9 w b 1", "B*5b", 5, 2, kBishop, kBishop, 0},
      {"4K4/9/4P4/9/9/9/9/9/9 w b 1", "B*5b", 5, 3, A | kPawn, kBishop, 0},
  };
  for (const Case& c : cases) {
    Position pos = PositionFromSfen(c.sfen);
    const Side mover = pos.ToMove();
    pos.Play(UsiMove(pos, c.move));
    EXPECT_EQ(pos.ToMove(), Opponent(mover)) << c.sfen << " " << c.move;
    EXPECT_EQ(pos.At(MakeSquare(c.file, c.rank)), c.cell) << c.sfen << " " << c.move;
    EXPECT_EQ(pos.HandCount(mover, c.handKind), c.handCount) << c.sfen << " " << c.move;
  }
}

TEST(PositionPlay, FollowsTheKings) {
  Position pos = PositionFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  pos.Play(UsiMove(pos, "5i4h"));
  EXPECT_EQ(pos.King(kAttacker), MakeSquare(4, 8));
  // A king taken (only a broken position allows it) leaves no king and no hand.
  pos = PositionFromSfen("4k4/4R4/9/9/9/9/9/9/9 w - 1");
  pos.SetToMove(kAttacker);
  pos.Play(UsiMove(pos, "5b5a"));
  EXPECT_EQ(pos.King(kDefender), kNoSquare);
  EXPECT_FALSE(pos.InCheck(kDefender));
  for (int kind = kPawn; kind <= kRook; ++kind) EXPECT_EQ(pos.HandCount(kAttacker, kind), 0);
  // Put over a king's square.
  pos = PositionFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  pos.Put(MakeSquare(5, 1), kGold);
  EXPECT_EQ(pos.King(kDefender), kNoSquare);
  EXPECT_EQ(pos.King(kAttacker), MakeSquare(5, 9));
}

struct AttackCase {
  const char* sfen;
  int file, rank;
  bool byAttacker, byDefender;
};

// The reach of every kind, turned round for the defender, and lines that stop
// at the first piece.
const AttackCase kAttacks[] = {
    {"9/9/9/9/4P4/9/9/9/9 b - 1", 5, 4, true, false},   {"9/9/9/9/4P4/9/9/9/9 b - 1", 5, 6, false, false},
    {"9/9/9/9/4p4/9/9/9/9 b - 1", 5, 6, false, true},   {"9/9/9/9/4N4/9/9/9/9 b - 1", 4, 3, true, false},
    {"9/9/9/9/4N4/9/9/9/9 b - 1", 5, 3, false, false},  {"9/9/9/9/4n4/9/9/9/9 b - 1", 6, 7, false, true},
    {"9/9/9/9/4S4/9/9/9/9 b - 1", 4, 6, true, false},   {"9/9/9/9/4S4/9/9/9/9 b - 1", 5, 6, false, false},
    {"9/9/9/9/4G4/9/9/9/9 b - 1", 4, 6, false, false},  {"9/9/9/9/4+P4/9/9/9/9 b - 1", 5, 6, true, false},
    {"9/9/9/9/4g4/9/9/9/9 b - 1", 4, 6, false, true},   {"9/9/9/9/4g4/9/9/9/9 b - 1", 4, 4, false, false},
    {"L8/9/9/9/9/9/9/9/9 b - 1", 9, 2, false, false},   {"9/9/9/9/9/9/9/9/L8 b - 1", 9, 1, true, false},
    {"9/9/9/9/9/9/9/P8/L8 b - 1", 9, 1, false, false},  {"9/9/9/9/9/9/9/9/B8 b - 1", 1, 1, true, false},
    {"9/9/9/9/9/9/9/1p7/B8 b - 1", 1, 1, false, false}, {"9/9/9/9/4R4/9/9/9/9 b - 1", 5, 1, true, false},
    {"9/9/9/9/4R4/9/9/9/9 b - 1", 4, 4, false, false},  {"9/9/9/9/4+R4/9/9/9/9 b - 1", 4, 4, true, false},
    {"9/9/9/9/4+B4/9/9/9/9 b - 1", 5, 6, true, false},  {"9/9/9/9/4+B4/9/9/9/9 b - 1", 5, 7, false, false},
    {"9/9/9/9/4K4/9/9/9/9 b - 1", 6, 6, true, false},   {"9/9/9/9/4k4/9/9/9/9 b - 1", 4, 4, false, true},
};

TEST(PositionAttacked, FollowsEachKindsMoves) {
  for (const AttackCase& c : kAttacks) {
    const Position pos = PositionFromSfen(c.sfen);
    const Square s = MakeSquare(c.file, c.rank);
    EXPECT_EQ(pos.Attacked(s, kAttacker), c.byAttacker) << c.sfen << " " << c.file << c.rank;
    EXPECT_EQ(pos.Attacked(s, kDefender), c.byDefender) << c.sfen << " " << c.file << c.rank;
  }
}

// The key of a move's position computed without playing it, for every legal
// move along random games: drops, captures, promotions, both sides to move.
TEST(PositionKey, AfterAMoveIsThatOfThePositionPlayed) {
  const char* const starts[] = {
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "1pG1B4/Gs+P6/pP7/n1ls5/3k5/nL4+r1b/1+p1p+R4/1S7/2N6 b SP2gn2l11p 1",
  };
  std::mt19937 rng(5);
  int compared = 0;
  for (const char* sfen : starts) {
    for (int game = 0; game < 20; ++game) {
      Position pos;
      ASSERT_EQ(ReadSfen(sfen, pos), "");
      for (int ply = 0; ply < 40; ++ply) {
        MoveList moves;
        GenerateMoves(pos, moves);
        if (moves.Size() == 0) break;
        for (const Move& m : moves) {
          Position next = pos;
          next.Play(m);
          ASSERT_EQ(pos.BoardKeyAfter(m), next.BoardKey()) << WriteSfen(pos) << " " << shogi::UsiMove(m);
          ++compared;
        }
        pos.Play(moves[static_cast<int>(rng() % static_cast<unsigned>(moves.Size()))]);
      }
    }
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
}  // namespace ranzo::shogi
