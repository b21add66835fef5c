// A line of moves as KI2 writes it: each move's text on the position before
// it, 同 for the destination of the move before, behind the mover's turn mark.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "notation/ki2.h"
#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::notation {

// The turn mark of a move by side: ▲ for the attacker; for the defender ▽ in
// the converter's notation (kAscii), △ in the standard one.
inline std::string_view TurnMark(shogi::Side side, SquareStyle style) {
  if (side == shogi::kAttacker) return sjis::kTurnAttacker;
  return style == SquareStyle::kStandard ? sjis::kTurnDefenderStandard : sjis::kTurnDefender;
}

// A move of a line, with what readers of the line say of it.
struct LineMove {
  shogi::Move move;
  shogi::Side side;             // the mover
  int captured;                 // the code of the piece taken, 0 for none
  bool same;                    // to the destination of the move before (同)
  bool mayPromote;              // a board move that could promote, whether it does or not
  std::size_t ki2Length;        // 0 where the line was played, not written
  char ki2[kMaxKi2MoveLength];  // the KI2 text, squares as two ASCII digits: "24飛", "同歩成"

  // The KI2 text as written: "24飛", "同角上成"; empty where only played.
  std::string_view Ki2() const { return {ki2, ki2Length}; }
  // The same text with its destination in style: "２四飛".
  void AppendKi2(std::string& out, SquareStyle style) const;
};

// Writes the moves of a line one after the other from a position.
class LineWriter {
 public:
  LineWriter() = default;
  explicit LineWriter(const shogi::Position& start) { Start(start); }

  // The line starts again from start, with no move before it.
  void Start(const shogi::Position& start);

  // A legal move of the side to move, its KI2 text written, then played.
  LineMove Write(const shogi::Move& move);
  // The same without the text: the move is only played.
  LineMove Play(const shogi::Move& move);

  // The position after the moves so far.
  const shogi::Position& Now() const { return position_; }
  // The destination of the last move, or kNoSquare.
  shogi::Square Previous() const { return previous_; }

 private:
  LineMove Next(const shogi::Move& move, bool write);

  shogi::Position position_;
  shogi::Square previous_ = shogi::kNoSquare;
};

}  // namespace ranzo::notation
