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
  std::vector<int> left;                // the plies left to the mate before each move of line
  // The line ends with the attacker's hand empty; false with pieces left on
  // every line of the length (clean), or when the search for one gave up.
  bool clean = false;
  bool cleanKnown = false;  // every line of the length was looked at, or a clean one found
  std::uint64_t nodes = 0;
};

// The attacker to move. preferred, when given, is a line to follow where it
// is as good as any (the problem's own solution): its attacker's moves are
// kept wherever they mate within the plies left. The main line ends with
// the attacker's hand empty where some line of the length does (keeping
// those moves); clean tells whether any line of the length does.
Solution Solve(Solver& solver, const shogi::Position& pos, const std::vector<shogi::Move>& preferred = {});

// One move of a main line and the plies left to the mate after it.
struct LineMove {
  shogi::Move move;
  int next;
};

// The moves that keep to a main line at pos, left plies from the mate (its
// exact length): the attacker's checks that mate within left; the
// defender's defences that last left, real moves before a futile drop,
// which is listed (with the uncounted moves that follow it) only when no
// real move lasts. first, when given and one of them, comes first. With all
// false only the first is looked for. With clean, only the attacker's moves
// after which the hand may still be emptied by the end: no more pieces left
// in it than moves; with twinOf, only the attacker's twins of that move.
// False when a search was undecided.
bool LineMoves(Solver& solver, const shogi::Position& pos, int left, const shogi::Move* first, bool all,
               std::vector<LineMove>& out, bool clean = false, const shogi::Move* twinOf = nullptr);

// Two checks of the attacker that are one choice, no second mate: the same
// move with the other choice of promotion, or the same piece (moved from
// one square, or dropped) checking from another distance on its line to
// the king (非限定).
bool Twins(const shogi::Position& pos, const shogi::Move& a, const shogi::Move& b);

// The pieces in the attacker's hand.
int HandPieces(const shogi::Position& pos);

// Whether the side to move is mated within limit plies (the attacker to move:
// mates within limit).
Outcome MateWithin(Solver& solver, const shogi::Position& pos, int limit);

// The exact length of a position known to be mated within upper, or -1 when
// the limits stop the search.
int ExactLength(Solver& solver, const shogi::Position& pos, int upper);

// Whether line plays out from start to the mate it stands for: every move
// legal, every attacker's move a check, and at the end a mate or, the line
// being whole, a check that only drops answer (futile interpositions, not
// counted). A line that a limit cut short ends elsewhere.
bool LineMates(const shogi::Position& start, const std::vector<shogi::Move>& line, bool whole);

// The position where, instead of the drop interposing, the checking piece
// came to its square; false when the drop interposes no check from afar.
bool FutileInstead(const shogi::Position& pos, shogi::Move drop, shogi::Position& instead);

}  // namespace ranzo::mate
