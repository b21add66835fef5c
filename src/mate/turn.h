// Problems of the second player (後手 to move, mating 先手's king), solved
// as the position turned round: the board rotated by half a turn, every
// piece and hand given to the other player, the other player to move. The
// solver's rules are one player's; its answers are turned back so that
// they read in the position's own squares.
#pragma once

#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::mate {

// Whether pos is a mating problem of 後手: 後手 to move, 先手's king on the
// board and not in check.
bool SecondPlayerMates(const shogi::Position& pos);

// "two kings of one side" where a side has two kings or more (a damaged
// board: the rules look at one king a side), else empty.
const char* KingsFault(const shogi::Position& pos);

// pos turned round. Turning round twice gives pos again.
shogi::Position TurnRound(const shogi::Position& pos);

// A move of the turned-round position as a move of the position (and back):
// the squares rotated, the piece and promotion kept.
shogi::Move TurnRound(shogi::Move m);

}  // namespace ranzo::mate
