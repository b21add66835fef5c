/*
 * Checks how SetUpPosition turns a Problem into a Position and which SetupStatus it returns. The
 * first two tests pass a raw record through Decode, so they cover the decoder and the setup
 * together. The last two skip the decoder and hand over a Problem directly, one with values
 * written into its fields and one left at its defaults.
 */
#include "solution/setup.h"

#include <gtest/gtest.h>

#include "shogi/sfen.h"
#include "support/record_builder.h"

namespace ranzo {
namespace {

using shogi::kEmpty;
using shogi::kNoSquare;
using shogi::kWall;
using shogi::MakeSquare;
using shogi::Position;
using test::PositionFromSfen;
using test::RecordBuilder;

// What the decoder prints goes into a local console and is dropped, so damage in a record shows
// only through the Problem.
Problem Decode(const RecordBuilder& record) {
  Problem problem;
  StringConsole console;
  DecodeProblemRecord(record.Record(), "t", 1, problem, console);
  return problem;
}

TEST(SetUpPosition, TakesTheBoardAndBothHandsOfADecodedRecord) {
  // Defender: 玉 5a, 龍 2b. Attacker: 金 5c, 馬 1i; 角 and 歩 in hand.
  const Problem problem = Decode(RecordBuilder()
                                     .Hand("0100000102")
                                     .Square(5, 1, 'Q')
                                     .Square(2, 2, 'Z')
                                     .Square(5, 3, 'd')
                                     .Square(1, 9, 'x'));
  Position pos;
  ASSERT_EQ(SetUpPosition(problem, pos), SetupStatus::kOk);
  EXPECT_EQ(pos.ToMove(), shogi::kAttacker);
  EXPECT_EQ(pos.At(MakeSquare(5, 1)), kKing);
  EXPECT_EQ(pos.At(MakeSquare(2, 2)), kRook + 8);
  EXPECT_EQ(pos.At(MakeSquare(5, 3)), kAttackerFlag | kGold);
  EXPECT_EQ(pos.At(MakeSquare(1, 9)), kAttackerFlag | (kBishop + 8));
  EXPECT_EQ(pos.At(MakeSquare(9, 9)), kEmpty);
  EXPECT_EQ(pos.At(MakeSquare(0, 5)), kWall);
  EXPECT_EQ(pos.At(MakeSquare(5, 10)), kWall);
  EXPECT_EQ(pos.King(shogi::kDefender), MakeSquare(5, 1));
  // A missing attacker's king is no error: the status is still kOk.
  EXPECT_EQ(pos.King(shogi::kAttacker), kNoSquare);
  const int attacker[8] = {0, 1, 0, 0, 0, 0, 1, 0};
  // The full set less the board and the attacker's hand: 18 歩 - 1 = 17, 4 金 - 1 on 5c = 3, 2 角 -
  // the 馬 - 1 in hand = 0, 2 飛 - the 龍 = 1.
  const int defender[8] = {0, 17, 4, 4, 4, 3, 0, 1};  // the completed hand
  for (int kind = kPawn; kind <= kRook; ++kind) {
    EXPECT_EQ(pos.HandCount(shogi::kAttacker, kind), attacker[kind]) << kind;
    EXPECT_EQ(pos.HandCount(shogi::kDefender, kind), defender[kind]) << kind;
  }
}

TEST(SetUpPosition, ReportsWhatTheRulesCannotTakeAsItStands) {
  struct Case {
    const char* what;
    RecordBuilder record;
    SetupStatus status;
  };
  // Some of these records lack a defender's king too, yet expect another status: an extra king, a
  // cell without piece and a negative hand are reported ahead of kNoDefenderKing.
  const Case cases[] = {
      {"two defender's kings", RecordBuilder().Square(5, 1, 'Q').Square(1, 1, 'Q'), SetupStatus::kExtraKing},
      {"two attacker's kings", RecordBuilder().Square(5, 9, 'q').Square(1, 9, 'q'), SetupStatus::kExtraKing},
      {"a lower-case letter of no piece", RecordBuilder().Square(5, 5, 'k'), SetupStatus::kCellWithoutPiece},
      {"a space as the lance count", RecordBuilder().Hand("00000 0000"), SetupStatus::kNegativeHand},
      {"the defender's king open to a rook", RecordBuilder().Square(5, 1, 'Q').Square(5, 9, 'a'),
       SetupStatus::kDefenderInCheck},
      {"no defender's king", RecordBuilder().Square(5, 9, 'a'), SetupStatus::kNoDefenderKing},
      {"the rook's line blocked", RecordBuilder().Square(5, 1, 'Q').Square(5, 5, 'J').Square(5, 9, 'a'),
       SetupStatus::kOk},
  };
  for (const Case& c : cases) {
    Position pos;
    EXPECT_EQ(SetUpPosition(Decode(c.record), pos), c.status) << c.what;
  }
}

TEST(SetUpPosition, TakesCellsWithoutPieceAsEmptyAndNegativeCountsAsNone) {
  Problem problem;
  problem.board[5][1] = kKing;
  problem.board[3][3] = 13;  // 金 + 8 names no piece
  problem.board[4][4] = kAttackerFlag;
  problem.hands[kAttacker][kLance] = -16;
  Position pos;
  // Board and hand are both at fault here; the cell is what gets reported, and the position is
  // filled in all the same.
  EXPECT_EQ(SetUpPosition(problem, pos), SetupStatus::kCellWithoutPiece);
  EXPECT_EQ(pos.At(MakeSquare(3, 3)), kEmpty);
  EXPECT_EQ(pos.At(MakeSquare(4, 4)), kEmpty);
  EXPECT_EQ(pos.HandCount(shogi::kAttacker, kLance), 0);
}

TEST(SetUpPosition, ReplacesThePositionBefore) {
  // Kings, hand and side to move all differ from what an empty problem gives, so anything left
  // over would show.
  Position pos = PositionFromSfen("4k4/9/9/9/9/9/9/9/4K4 w 2P 1");
  EXPECT_EQ(SetUpPosition(Problem(), pos), SetupStatus::kNoDefenderKing);
  EXPECT_EQ(pos.At(MakeSquare(5, 1)), kEmpty);
  EXPECT_EQ(pos.King(shogi::kDefender), kNoSquare);
  EXPECT_EQ(pos.King(shogi::kAttacker), kNoSquare);
  EXPECT_EQ(pos.HandCount(shogi::kAttacker, kPawn), 0);
  EXPECT_EQ(pos.ToMove(), shogi::kAttacker);
}

}  // namespace
}  // namespace ranzo
