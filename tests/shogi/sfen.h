// Positions for the tests, written in SFEN: the ranks from 1 to 9, each from
// file 9 to file 1; upper case for the attacker (先手), lower case for the
// defender, "+" before a promoted piece; then b or w for the side to move and
// the pieces in hand ("-" for none), a count before a letter for several.
#pragma once

#include <string_view>

#include "problem/problem.h"
#include "shogi/position.h"

namespace ranzo::test {

// The board and both hands as a decoded problem; fails the test on bad text.
::ranzo::Problem ProblemFromSfen(std::string_view sfen);

// The position of ProblemFromSfen, with its side to move.
shogi::Position PositionFromSfen(std::string_view sfen);

// A square in USI notation: "2c" is file 2, rank 3; "" is none.
shogi::Square UsiSquare(std::string_view usi);

// A move in USI notation, files 1..9 and ranks a..i: "7g7f", "2d1b+", "P*5e".
shogi::Move UsiMove(const shogi::Position& pos, std::string_view usi);

}  // namespace ranzo::test
