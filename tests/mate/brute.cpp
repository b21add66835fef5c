#include "mate/brute.h"

#include <algorithm>
#include <cstdlib>

#include "shogi/movegen.h"

namespace ranzo::test {

namespace {

using shogi::Move;
using shogi::MoveList;
using shogi::Position;

int Attack(const Position& pos, int limit, bool futile);

// The checker from afar of the defender's king: a single line piece two or
// more squares away, found by looking along every line.
bool FarChecker(const Position& pos, shogi::Square& checker) {
  const shogi::Square king = pos.King(shogi::kDefender);
  int found = 0;
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) {
      const shogi::Square s = shogi::MakeSquare(file, rank);
      const shogi::Cell c = pos.At(s);
      if (!shogi::IsPiece(c) || shogi::SideOf(c) != shogi::kAttacker) continue;
      // Does it attack the king? Take the king off its square and see if
      // a defender's piece put there would be capturable by this piece.
      Position probe = pos;
      probe.SetToMove(shogi::kAttacker);
      MoveList moves;
      shogi::GeneratePieceMovesTo(probe, king, moves);
      for (const Move& m : moves)
        if (m.from == s) {
          ++found;
          checker = s;
          break;
        }
    }
  if (found != 1) return false;
  const int df = std::abs(shogi::FileOf(checker) - shogi::FileOf(king));
  const int dr = std::abs(shogi::RankOf(checker) - shogi::RankOf(king));
  const int code = shogi::CodeOf(pos.At(checker));
  return std::max(df, dr) >= 2 && code != shogi::kKnight;
}

// The futile rule's position for a drop against a checker from afar: the
// checker come to the square instead, bishops and rooks promoting where they
// may, a lance only on the last rank; false where the checker is pinned
// against the attacker's own king (it cannot take the drop, which is a real
// interposition).
bool Instead(const Position& pos, shogi::Square checker, const Move& drop, Position& instead) {
  const int code = shogi::CodeOf(pos.At(checker));
  const bool zone = shogi::RankOf(checker) <= 3 || shogi::RankOf(drop.to) <= 3;
  const bool promote = (code == shogi::kBishop || code == shogi::kRook) ? zone
                       : code == shogi::kLance                          ? shogi::RankOf(drop.to) == 1
                                                                        : false;
  instead = pos;
  instead.SetToMove(shogi::kAttacker);
  instead.Play(shogi::MakeBoardMove(checker, drop.to, code, promote));
  const shogi::Square own = instead.King(shogi::kAttacker);
  return own == shogi::kNoSquare || !instead.Attacked(own, shogi::kDefender);
}

// The defender to move, in check: the longest it lasts, or more than limit.
int Defend(const Position& pos, int limit, bool futile) {
  MoveList moves;
  shogi::GenerateMoves(pos, moves);
  int longest = 0;
  shogi::Square checker = shogi::kNoSquare;
  const bool far = futile && FarChecker(pos, checker);
  for (const Move& m : moves) {
    Position next = pos;
    next.Play(m);
    int length = 1 + Attack(next, limit - 1, futile);
    Position instead;
    if (far && m.IsDrop() && Instead(pos, checker, m, instead))
      length = std::min(length, Defend(instead, limit, futile));
    longest = std::max(longest, length);
    if (longest > limit) return kNoMateWithin;
  }
  return longest;
}

int Attack(const Position& pos, int limit, bool futile) {
  if (limit < 1) return kNoMateWithin;
  MoveList moves;
  shogi::GenerateMoves(pos, moves);
  int best = kNoMateWithin;
  for (const Move& m : moves) {
    if (!shogi::GivesCheck(pos, m)) continue;
    Position next = pos;
    next.Play(m);
    const int length = 1 + Defend(next, std::min(limit, best - 2) - 1, futile);
    best = std::min(best, length);
    if (best == 1) break;
  }
  return best > limit ? kNoMateWithin : best;
}

}  // namespace

int BruteMate(const Position& pos, int limit, bool futileRule) {
  // Deepening: a shallow mate is found before the deep trees are walked.
  for (int depth = 1; depth <= limit; depth += 2) {
    const int length = Attack(pos, depth, futileRule);
    if (length < kNoMateWithin) return length;
  }
  return kNoMateWithin;
}

int BruteDefence(const Position& pos, int limit, bool futileRule) {
  for (int depth = 0; depth <= limit; depth += 2) {
    const int length = Defend(pos, depth, futileRule);
    if (length <= depth) return length;
  }
  return kNoMateWithin;
}

bool BruteFutileDrop(const Position& pos, const Move& drop, int limit) {
  shogi::Square checker = shogi::kNoSquare;
  Position instead;
  if (!drop.IsDrop() || !FarChecker(pos, checker) || !Instead(pos, checker, drop, instead)) return false;
  for (int depth = 0; depth <= limit; depth += 2)
    if (Defend(instead, depth, true) <= depth) return true;
  return false;
}

}  // namespace ranzo::test
