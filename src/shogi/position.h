// A shogi position: the board, both hands and the side to move.
#pragma once

#include <array>

#include "problem/problem.h"
#include "shogi/types.h"

namespace ranzo::shogi {

// What a problem's board holds that the rules cannot take as it stands.
// The position is built all the same; the first fault found is reported.
enum class SetupStatus {
  kOk,
  kExtraKing,         // a side has two kings or more: checks look at the last one
  kCellWithoutPiece,  // 0x80 or code 13 on a square: taken as empty
  kNegativeHand,      // a negative count in a hand: taken as 0
  kDefenderInCheck,   // the attacker, to move, could take the defender's king
};

class Position {
 public:
  // An empty board, empty hands, the attacker to move.
  Position();

  // The problem's board and both hands, the attacker to move.
  SetupStatus Set(const Problem& problem);

  Cell At(Square s) const { return cells_[s]; }
  int HandCount(Side s, int kind) const { return hands_[s][kind]; }
  Side ToMove() const { return toMove_; }
  Square King(Side s) const { return kings_[s]; }

  // Whether a piece of side by attacks s.
  bool Attacked(Square s, Side by) const;
  // A side without a king is never in check.
  bool InCheck(Side s) const { return kings_[s] != kNoSquare && Attacked(kings_[s], Opponent(s)); }

  // Plays a move of the side to move without testing it.
  void Play(Move m);

  // Editing, for setting positions up.
  void Put(Square s, Cell c);
  void SetHand(Side s, int kind, int count) { hands_[s][kind] = count; }
  void SetToMove(Side s) { toMove_ = s; }

 private:
  std::array<Cell, kCellCount> cells_;
  std::array<std::array<int, 8>, 2> hands_;  // [side][kind 1..7]; index 0 unused
  Square kings_[2];
  Side toMove_;
};

}  // namespace ranzo::shogi
