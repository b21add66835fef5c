// A decoded problem set up as a position of the rules engine.
#pragma once

#include <string_view>

#include "problem/problem.h"
#include "shogi/position.h"

namespace ranzo {

// What a problem's board holds that the rules cannot take as it stands. The
// position is built all the same; the first fault found is reported.
enum class SetupStatus {
  kOk,
  kExtraKing,         // a side has two kings or more: checks look at the last one
  kCellWithoutPiece,  // 0x80 or code 13 on a square: taken as empty
  kNegativeHand,      // a negative count in a hand: taken as 0
  kNoDefenderKing,    // nothing to mate
  kDefenderInCheck,   // the attacker, to move, could take the defender's king
};

// The parenthesised reason a console line gives for a fault, "（玉が二枚以上あります）";
// empty for kOk.
std::string_view SetupReason(SetupStatus status);

// The problem's board and both hands, the attacker to move.
SetupStatus SetUpPosition(const Problem& problem, shogi::Position& pos);

}  // namespace ranzo
