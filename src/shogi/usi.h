// Positions and moves in the notation of the USI protocol: SFEN and USI moves.
//
// SFEN: the ranks from 1 to 9, each from file 9 to file 1, "/" between them;
// upper case for the attacker (先手, "b"), lower case for the defender, "+"
// before a promoted piece, a digit for that many empty squares; then the
// side to move, the pieces in hand ("-" for none, a count before a letter
// for several) and a move number.
#pragma once

#include <string>
#include <string_view>

#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::shogi {

// Reads "board side hands [number]", with or without a leading "sfen ".
// Returns an empty string on success, else what is wrong with the text.
std::string ReadSfen(std::string_view text, Position& pos);

// The position as SFEN, move number 1: "4k4/9/4P4/9/9/9/9/9/9 b G2r 1".
std::string WriteSfen(const Position& pos);

// "7g7f", "2d1b+", "P*5e".
std::string UsiMove(Move m);

// The move of a USI text on pos: the piece is the one on the origin square.
// False when the text is no move of that form or names an empty origin or a
// drop of a piece not held; the move is not tested for legality.
bool ParseUsiMove(const Position& pos, std::string_view text, Move& m);

}  // namespace ranzo::shogi
