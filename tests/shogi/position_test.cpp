#include "shogi/position.h"

#include <gtest/gtest.h>

#include "shogi/sfen.h"
#include "support/record_builder.h"

namespace ranzo::shogi {
namespace {

using test::PositionFromSfen;
using test::RecordBuilder;
using test::UsiMove;

Problem Decode(const RecordBuilder& record) {
  Problem problem;
  StringConsole console;
  DecodeProblemRecord(record.Record(), "t", 1, problem, console);
  return problem;
}

TEST(PositionSet, TakesTheBoardAndBothHandsOfADecodedRecord) {
  // Defender: 玉 5a, 龍 2b. Attacker: 金 5c, 馬 1i; 角 and 歩 in hand.
  const Problem problem = Decode(RecordBuilder()
                                     .Hand("0100000102")
                                     .Square(5, 1, 'Q')
                                     .Square(2, 2, 'Z')
                                     .Square(5, 3, 'd')
                                     .Square(1, 9, 'x'));
  Position pos;
  ASSERT_EQ(pos.Set(problem), SetupStatus::kOk);
  EXPECT_EQ(pos.ToMove(), kAttacker);
  EXPECT_EQ(pos.At(MakeSquare(5, 1)), kKing);
  EXPECT_EQ(pos.At(MakeSquare(2, 2)), kRook + 8);
  EXPECT_EQ(pos.At(MakeSquare(5, 3)), kAttackerFlag | kGold);
  EXPECT_EQ(pos.At(MakeSquare(1, 9)), kAttackerFlag | (kBishop + 8));
  EXPECT_EQ(pos.At(MakeSquare(9, 9)), kEmpty);
  EXPECT_EQ(pos.At(MakeSquare(0, 5)), kWall);
  EXPECT_EQ(pos.At(MakeSquare(5, 10)), kWall);
  EXPECT_EQ(pos.King(kDefender), MakeSquare(5, 1));
  EXPECT_EQ(pos.King(kAttacker), kNoSquare);
  const int attacker[8] = {0, 1, 0, 0, 0, 0, 1, 0};
  const int defender[8] = {0, 17, 4, 4, 4, 3, 0, 1};  // the completed hand
  for (int kind = kPawn; kind <= kRook; ++kind) {
    EXPECT_EQ(pos.HandCount(kAttacker, kind), attacker[kind]) << kind;
    EXPECT_EQ(pos.HandCount(kDefender, kind), defender[kind]) << kind;
  }
}

TEST(PositionSet, ReportsWhatTheRulesCannotTakeAsItStands) {
  struct Case {
    const char* what;
    RecordBuilder record;
    SetupStatus status;
  };
  const Case cases[] = {
      {"two defender's kings", RecordBuilder().Square(5, 1, 'Q').Square(1, 1, 'Q'), SetupStatus::kExtraKing},
      {"two attacker's kings", RecordBuilder().Square(5, 9, 'q').Square(1, 9, 'q'), SetupStatus::kExtraKing},
      {"a lower-case letter of no piece", RecordBuilder().Square(5, 5, 'k'), SetupStatus::kCellWithoutPiece},
      {"a space as the lance count", RecordBuilder().Hand("00000 0000"), SetupStatus::kNegativeHand},
      {"the defender's king open to a rook", RecordBuilder().Square(5, 1, 'Q').Square(5, 9, 'a'),
       SetupStatus::kDefenderInCheck},
      {"the rook's line blocked", RecordBuilder().Square(5, 1, 'Q').Square(5, 5, 'J').Square(5, 9, 'a'),
       SetupStatus::kOk},
  };
  for (const Case& c : cases) {
    Position pos;
    EXPECT_EQ(pos.Set(Decode(c.record)), c.status) << c.what;
  }
}

TEST(PositionSet, TakesCellsWithoutPieceAsEmptyAndNegativeCountsAsNone) {
  Problem problem;
  problem.board[3][3] = 13;  // 金 + 8 names no piece
  problem.board[4][4] = kAttackerFlag;
  problem.hands[kAttacker][kLance] = -16;
  Position pos;
  EXPECT_EQ(pos.Set(problem), SetupStatus::kCellWithoutPiece);
  EXPECT_EQ(pos.At(MakeSquare(3, 3)), kEmpty);
  EXPECT_EQ(pos.At(MakeSquare(4, 4)), kEmpty);
  EXPECT_EQ(pos.HandCount(kAttacker, kLance), 0);
}

TEST(PositionSet, ReplacesThePositionBefore) {
  Position pos = PositionFromSfen("4k4/9/9/9/9/9/9/9/4K4 w 2P 1");
  EXPECT_EQ(pos.Set(Problem()), SetupStatus::kOk);
  EXPECT_EQ(pos.At(MakeSquare(5, 1)), kEmpty);
  EXPECT_EQ(pos.King(kDefender), kNoSquare);
  EXPECT_EQ(pos.King(kAttacker), kNoSquare);
  EXPECT_EQ(pos.HandCount(kAttacker, kPawn), 0);
  EXPECT_EQ(pos.ToMove(), kAttacker);
}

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

}  // namespace
}  // namespace ranzo::shogi
