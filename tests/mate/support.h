// What the mate tests share: problems from SFEN, and a line played out.
#pragma once

#include <string>
#include <vector>

#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::test {

// The pieces of a set, by hand kind.
constexpr int kSet[8] = {0, 18, 4, 4, 4, 4, 2, 2};

// The defender holds every piece not on the board nor in the attacker's hand.
void GiveTheRestToTheDefender(shogi::Position& pos);

// The position of the SFEN, the defender holding the rest.
shogi::Position Problem(const std::string& sfen);

// The moves of a line in USI, played from start.
std::vector<shogi::Move> UsiLine(const shogi::Position& start, const std::string& usi);

// The line plays out: every attacker's move legal and a check, every
// defender's move legal, and the last position a mate (or, with the futile
// rule, a check whose every answer is a drop: a mate once they are not
// counted).
void ExpectLineMates(const shogi::Position& start, const std::vector<shogi::Move>& line,
                     const std::string& what);

// A sound verdict searched again by the brute force: at every attacker's
// move of line but the last (left: the plies left before each move), no
// other check mates within what is left, bar the exceptions, written apart
// from the solver's: the same move with the other promotion, or the same
// piece going to another square on its line through the king; and in every
// side line (every other defence but a futile drop, at every defender's
// move, and so on in its line), at the side line's own exact length, one
// mating check bar twins at every attacker's move but the last.
void ExpectNoSecondMate(const shogi::Position& start, const std::vector<shogi::Move>& line,
                        const std::vector<int>& left);

// A second mate of a side line searched again: the line plays, the
// attacker to move at its end mates in n plies, 1 < n <= 7, by two checks
// that are no twins, move one of them.
void ExpectSideSecondMate(const shogi::Position& start, const std::vector<shogi::Move>& sideLine,
                          const shogi::Move& move);

}  // namespace ranzo::test
