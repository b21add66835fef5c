#include "mate/line.h"

#include <algorithm>

#include "mate/interpose.h"
#include "shogi/movegen.h"

namespace ranzo::mate {

using shogi::Move;
using shogi::MoveList;
using shogi::Position;

Outcome MateWithin(Solver& solver, const Position& pos, int limit) {
  int length = 0;
  if (limit < 0) return Outcome::kDisproven;
  return solver.Search(pos, limit, length);
}

int ExactLength(Solver& solver, const Position& pos, int upper) {
  int length = 0;
  if (solver.Search(pos, upper, length) != Outcome::kProven) return -1;
  while (length >= 2) {
    int shorter = 0;
    const Outcome o = solver.Search(pos, length - 2, shorter);
    if (o == Outcome::kDisproven) break;
    if (o == Outcome::kUnknown) return -1;
    length = shorter;
  }
  return length;
}

bool FutileInstead(const Position& pos, Move drop, Position& instead) {
  if (!drop.IsDrop() || pos.ToMove() != shogi::kDefender) return false;
  const shogi::Square checker = DistantChecker(pos);
  if (checker == shogi::kNoSquare) return false;
  instead = pos;
  instead.SetToMove(shogi::kAttacker);
  instead.Play(CheckerTo(pos, checker, drop.to));
  return true;
}

namespace {

bool Contains(const MoveList& list, Move m) { return std::find(list.begin(), list.end(), m) != list.end(); }

}  // namespace

Solution Solve(Solver& solver, const Position& pos, const std::vector<Move>& preferred) {
  Solution s;
  solver.StartProblem();
  const std::uint64_t start = solver.Nodes();
  int length = 0;
  // Widening limits: a disproof within a limit that is no disproof of any
  // length asks for the next: 1, 3, … 9, then 31, 63, …. Short limits find
  // short mates at their length, so that no shortening search follows; the
  // disproofs within 15 or more cost more than they save on longer problems.
  for (int limit = 1;; limit = std::min(limit < 9 ? limit + 2 : std::max(2 * limit + 1, 31), kMaxLength)) {
    s.outcome = solver.Search(pos, limit, length);
    if (s.outcome != Outcome::kDisproven || limit == kMaxLength) break;
    if (solver.LastBound() >= kNoBound) break;
  }
  if (s.outcome == Outcome::kProven) {
    s.length = ExactLength(solver, pos, length);
    s.exact = s.length >= 0;
    if (!s.exact) s.length = length;
  }
  if (s.exact) {
    // The main line: the attacker's move that mates within what is left;
    // the defender's that lasts longest, a real move before a futile drop.
    Position p = pos;
    int left = s.length;
    bool onPreferred = true;
    for (std::size_t ply = 0; left > 0 || p.ToMove() == shogi::kDefender; ++ply) {
      const bool follow = onPreferred && ply < preferred.size();
      MoveList moves;
      Move chosen{};
      bool found = false;
      int next = left - 1;
      if (p.ToMove() == shogi::kAttacker) {
        shogi::GenerateChecks(p, moves);
        if (follow && Contains(moves, preferred[ply])) {
          Position child = p;
          child.Play(preferred[ply]);
          if (MateWithin(solver, child, left - 1) == Outcome::kProven) chosen = preferred[ply], found = true;
        }
        // A check the table knows to mate in time first: the others may ask
        // for a whole disproof each.
        for (int i = 0; i < moves.Size() && !found; ++i) {
          Position child = p;
          child.Play(moves[i]);
          int known = 0;
          if (solver.Known(child, left - 1, known) == Outcome::kProven) chosen = moves[i], found = true;
        }
        for (int i = 0; i < moves.Size() && !found; ++i) {
          Position child = p;
          child.Play(moves[i]);
          if (MateWithin(solver, child, left - 1) == Outcome::kProven) chosen = moves[i], found = true;
        }
      } else {
        // A check every answer of which is a futile drop is mate.
        if (left == 0) break;
        shogi::GenerateEvasions(p, moves);
        if (moves.Size() == 0) break;
        std::vector<Move> order;
        if (follow && Contains(moves, preferred[ply])) order.push_back(preferred[ply]);
        for (const Move& m : moves) order.push_back(m);
        // The defence that lasts the whole length left: a real move before a
        // futile drop whose line counts as its futile test's position.
        Move futile{};
        bool haveFutile = false;
        for (const Move& m : order) {
          Position child = p;
          child.Play(m);
          if (MateWithin(solver, child, left - 2) != Outcome::kDisproven) continue;
          Position instead;
          if (solver.FutileRule() && FutileInstead(p, m, instead) &&
              MateWithin(solver, instead, left - 1) != Outcome::kDisproven)
            continue;
          if (MateWithin(solver, child, left - 1) == Outcome::kProven) {
            chosen = m, found = true;
            break;
          }
          if (!haveFutile) futile = m, haveFutile = true;
        }
        if (!found && haveFutile) {
          // Only a futile drop lasts: shown with the moves that follow it,
          // which are not counted.
          Position child = p;
          child.Play(futile);
          next = ExactLength(solver, child, left + 1);
          if (next < 0) break;
          chosen = futile, found = true;
        }
      }
      if (!found) break;
      if (!(follow && chosen == preferred[ply])) onPreferred = false;
      s.line.push_back(chosen);
      p.Play(chosen);
      left = next;
    }
  }
  s.nodes = solver.Nodes() - start;
  return s;
}

}  // namespace ranzo::mate
