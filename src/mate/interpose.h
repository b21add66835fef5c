// Interpositions against a check from afar, and the futile-drop rule's
// position: the checking piece come to the square instead.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::mate {

// The checking piece of a lone check from afar, else kNoSquare.
inline shogi::Square DistantChecker(const shogi::Position& pos) {
  const shogi::Square king = pos.King(shogi::kDefender);
  shogi::Square second = shogi::kNoSquare;
  const shogi::Square checker = pos.Attackers(king, shogi::kAttacker, second);
  if (checker == shogi::kNoSquare || second != shogi::kNoSquare) return shogi::kNoSquare;
  const int df = shogi::FileOf(checker) - shogi::FileOf(king),
            dr = shogi::RankOf(checker) - shogi::RankOf(king);
  const bool far = std::max(std::abs(df), std::abs(dr)) >= 2;
  const bool line = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
  return far && line && shogi::CodeOf(pos.At(checker)) != shogi::kKnight ? checker : shogi::kNoSquare;
}

// The checking piece's move to an interposition square: a bishop or rook
// promotes where it may, a lance only where it must.
inline shogi::Move CheckerTo(const shogi::Position& pos, shogi::Square checker, shogi::Square to) {
  const int code = shogi::CodeOf(pos.At(checker));
  bool promote = false;
  if (shogi::CanPromote(code) &&
      (shogi::InPromotionZone(shogi::kAttacker, checker) || shogi::InPromotionZone(shogi::kAttacker, to)))
    promote = code != shogi::kLance || shogi::RankOf(to) == 1;
  return shogi::MakeBoardMove(checker, to, code, promote);
}

// The checker of DistantChecker where the futile-drop rule may ask of it to
// come to a square between instead: not one pinned against the attacker's
// own king (the drop cannot be taken by it, it is a real interposition).
inline shogi::Square FutileChecker(const shogi::Position& pos) {
  const shogi::Square checker = DistantChecker(pos);
  if (checker == shogi::kNoSquare || pos.King(shogi::kAttacker) == shogi::kNoSquare) return checker;
  const shogi::Square king = pos.King(shogi::kDefender);
  const int df = shogi::FileOf(king) - shogi::FileOf(checker),
            dr = shogi::RankOf(king) - shogi::RankOf(checker);
  // Every square between is on the line the checker stands on: the next
  // one tells for all of them.
  const shogi::Square next = shogi::MakeSquare(shogi::FileOf(checker) + (df > 0) - (df < 0),
                                               shogi::RankOf(checker) + (dr > 0) - (dr < 0));
  shogi::Position instead = pos;
  instead.SetToMove(shogi::kAttacker);
  instead.Play(CheckerTo(pos, checker, next));
  return instead.InCheck(shogi::kAttacker) ? shogi::kNoSquare : checker;
}

}  // namespace ranzo::mate
