#include "notation/line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sjis.h"
#include "shogi/movegen.h"
#include "shogi/sfen.h"
#include "support/record_builder.h"

namespace ranzo::notation {
namespace {

using shogi::Move;
using shogi::Position;
using test::Sjis;

std::string Standard(const LineMove& m) {
  std::string text;
  m.AppendKi2(text, SquareStyle::kStandard);
  return text;
}

// What a line's writer says of each move, move by move from the start.
TEST(LineWriter, WritesEachMoveOnThePositionBeforeIt) {
  struct Step {
    const char* usi;
    const char* ascii;
    const char* standard;
    shogi::Side side;
    int captured;
    bool same;
    bool mayPromote;
  };
  const struct {
    const char* sfen;
    std::vector<Step> steps;
  } lines[] = {
      {"9/9/8k/9/9/9/9/9/9 b RG 1",
       {{"R*2d", "24飛", "２四飛", shogi::kAttacker, 0, false, false},
        {"1c2d", "同玉", "同玉", shogi::kDefender, shogi::kRook, true, false},
        {"G*2c", "23金", "２三金", shogi::kAttacker, 0, false, false}}},
      // 同 across a capture and back; 不成 where the rook could promote.
      {"k6n1/9/8p/9/9/9/9/8R/8R b - 1",
       {{"1h1c", "13飛不成", "１三飛不成", shogi::kAttacker, shogi::kPawn, false, true},
        {"2a1c", "同桂", "同桂", shogi::kDefender, shogi::kRook, true, false},
        {"1i1c+", "同飛成", "同飛成", shogi::kAttacker, shogi::kKnight, true, true}}},
      // Two golds that can go to 22: the words name the mover.
      {"8k/9/3G1G3/9/9/9/9/9/9 b - 1", {{"6c5b", "52金左", "５二金左", shogi::kAttacker, 0, false, false}}},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line.sfen);
    LineWriter writer(test::PositionFromSfen(line.sfen));
    for (const Step& step : line.steps) {
      SCOPED_TRACE(step.usi);
      const Move move = test::UsiMove(writer.Now(), step.usi);
      const LineMove m = writer.Write(move);
      EXPECT_EQ(m.move, move);
      EXPECT_EQ(m.Ki2(), Sjis(step.ascii));
      EXPECT_EQ(Standard(m), Sjis(step.standard));
      EXPECT_EQ(m.side, step.side);
      EXPECT_EQ(m.captured, step.captured);
      EXPECT_EQ(m.same, step.same);
      EXPECT_EQ(m.mayPromote, step.mayPromote);
      EXPECT_EQ(writer.Previous(), move.to);
    }
  }
}

// Every legal move of a few positions, first and behind a move to another
// square (同 possible): the writer's texts are WriteKi2Move's in both styles,
// and a move only played says the same but for its text.
TEST(LineWriter, TextsAreWriteKi2MovesInBothStyles) {
  for (const char* sfen :
       {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
        "k8/9/2+R3+R2/9/9/3G1G3/4S4/9/8K b BNL2P 1", "4k4/9/4P4/9/9/9/9/9/4K4 w rbgsnlp 1"}) {
    SCOPED_TRACE(sfen);
    const Position start = test::PositionFromSfen(sfen);
    shogi::MoveList first;
    shogi::GenerateMoves(start, first);
    ASSERT_GT(first.Size(), 0);
    for (const Move& opening : first) {
      Position pos = start;
      pos.Play(opening);
      shogi::MoveList replies;
      shogi::GenerateMoves(pos, replies);
      for (const Move& reply : replies) {
        LineWriter writer(start);
        writer.Write(opening);
        LineWriter player(start);
        player.Play(opening);
        const LineMove written = writer.Write(reply);
        const LineMove played = player.Play(reply);
        char ascii[kMaxKi2MoveLength], standard[kMaxKi2MoveLength];
        const std::size_t a = WriteKi2Move(pos, reply, opening.to, SquareStyle::kAscii, ascii).length;
        const std::size_t s = WriteKi2Move(pos, reply, opening.to, SquareStyle::kStandard, standard).length;
        ASSERT_EQ(written.Ki2(), std::string_view(ascii, a));
        ASSERT_EQ(Standard(written), std::string_view(standard, s));
        EXPECT_TRUE(played.Ki2().empty());
        EXPECT_EQ(played.side, written.side);
        EXPECT_EQ(played.captured, written.captured);
        EXPECT_EQ(played.same, written.same);
        EXPECT_EQ(played.mayPromote, written.mayPromote);
        EXPECT_EQ(player.Now().ToMove(), writer.Now().ToMove());
      }
    }
  }
}

// A line started again on the position a move left has no move before it:
// the king's capture is "24玉", not "同玉".
TEST(LineWriter, StartingAgainForgetsTheMoveBefore) {
  const Position start = test::PositionFromSfen("9/9/8k/9/9/9/9/9/9 b RG 1");
  LineWriter writer(start);
  writer.Write(test::UsiMove(start, "R*2d"));
  const Position after = writer.Now();
  EXPECT_EQ(writer.Write(test::UsiMove(after, "1c2d")).Ki2(), Sjis("同玉"));
  writer.Start(after);
  EXPECT_EQ(writer.Previous(), shogi::kNoSquare);
  EXPECT_EQ(writer.Write(test::UsiMove(after, "1c2d")).Ki2(), Sjis("24玉"));
}

TEST(TurnMark, ByMoverAndNotation) {
  EXPECT_EQ(TurnMark(shogi::kAttacker, SquareStyle::kAscii), sjis::kTurnAttacker);
  EXPECT_EQ(TurnMark(shogi::kAttacker, SquareStyle::kStandard), sjis::kTurnAttacker);
  EXPECT_EQ(TurnMark(shogi::kDefender, SquareStyle::kAscii), Sjis("▽"));
  EXPECT_EQ(TurnMark(shogi::kDefender, SquareStyle::kStandard), Sjis("△"));
}

}  // namespace
}  // namespace ranzo::notation
