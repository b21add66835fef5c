// A plain minimax mate search, written apart from the solver and sharing
// nothing with it but the full move generator of the rules engine: every
// legal move tried, every defence counted (or, with the futile-drop rule,
// a drop between a checker from afar and the king counted as the position
// where the checker came to the square instead, when that is shorter).
#pragma once

#include "shogi/position.h"

namespace ranzo::test {

constexpr int kNoMateWithin = 1000;

// The shortest mate of the attacker to move within limit plies, else
// kNoMateWithin.
int BruteMate(const shogi::Position& pos, int limit, bool futileRule);

// The defender to move, in check: the longest it lasts within limit plies,
// else kNoMateWithin.
int BruteDefence(const shogi::Position& pos, int limit, bool futileRule);

// The defender to move, in check from afar: whether drop is futile by the
// rule, the position where the checker came to its square instead mated
// within limit plies.
bool BruteFutileDrop(const shogi::Position& pos, const shogi::Move& drop, int limit);

}  // namespace ranzo::test
