// A problem solved: the exact length under the rules of length, and the main
// line, found with the solver's searches.
#pragma once

#include <cstdint>
#include <vector>

#include "mate/solver.h"
#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::mate {

struct Solution {
  Outcome outcome = Outcome::kUnknown;  // kProven: a mate
  int length = -1;                      // plies, when proven
  bool exact = false;                   // the length proven the shortest
  std::vector<shogi::Move> line;        // the main line, when exact
  std::uint64_t nodes = 0;
};

// The attacker to move. preferred, when given, is a line to follow where it
// is as good as any (the problem's own solution).
Solution Solve(Solver& solver, const shogi::Position& pos, const std::vector<shogi::Move>& preferred = {});

// Whether the side to move is mated within limit plies (the attacker to move:
// mates within limit).
Outcome MateWithin(Solver& solver, const shogi::Position& pos, int limit);

// The exact length of a position known to be mated within upper, or -1 when
// the limits stop the search.
int ExactLength(Solver& solver, const shogi::Position& pos, int upper);

// The position where, instead of the drop interposing, the checking piece
// came to its square; false when the drop interposes no check from afar.
bool FutileInstead(const shogi::Position& pos, shogi::Move drop, shogi::Position& instead);

}  // namespace ranzo::mate
