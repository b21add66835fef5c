/*
 * Exchanges the players of a position so that a solver with a fixed attacker can take either
 * side's problem. SecondPlayerMates tells when the exchange applies. Both TurnRound functions use
 * one rotation, which is its own inverse, so the same call turns a move there and back.
 */
#include "mate/turn.h"

namespace ranzo::mate {

using shogi::Position;

namespace {

// Each coordinate is taken from 10: file 7, rank 6 becomes file 3, rank 4, and 5, 5 stays.
// kNoSquare has no coordinates to turn and passes through.
shogi::Square Rotated(shogi::Square s) {
  return s == shogi::kNoSquare ? s : shogi::MakeSquare(10 - shogi::FileOf(s), 10 - shogi::RankOf(s));
}

}  // namespace

bool SecondPlayerMates(const Position& pos) {
  return pos.ToMove() == shogi::kDefender && pos.King(shogi::kAttacker) != shogi::kNoSquare &&
         !pos.InCheck(shogi::kAttacker);
}

Position TurnRound(const Position& pos) {
  Position turned;
  // The kings last: a side's king is the last one put.
  for (const bool kings : {false, true})
    for (int file = 1; file <= 9; ++file)
      for (int rank = 1; rank <= 9; ++rank) {
        const shogi::Square s = shogi::MakeSquare(file, rank);
        const shogi::Cell c = pos.At(s);
        if (!shogi::IsPiece(c) || (shogi::CodeOf(c) == shogi::kKing) != kings) continue;
        turned.Put(Rotated(s), shogi::MakeCell(shogi::Opponent(shogi::SideOf(c)), shogi::CodeOf(c)));
      }
  for (const shogi::Side side : {shogi::kAttacker, shogi::kDefender})
    for (int k = shogi::kPawn; k <= shogi::kRook; ++k)
      turned.SetHand(shogi::Opponent(side), k, pos.HandCount(side, k));
  turned.SetToMove(shogi::Opponent(pos.ToMove()));
  return turned;
}

shogi::Move TurnRound(shogi::Move m) {
  m.from = static_cast<std::uint8_t>(Rotated(m.from));
  m.to = static_cast<std::uint8_t>(Rotated(m.to));
  return m;
}

const char* KingsFault(const shogi::Position& pos) {
  // Counted from the cells, because pos.King gives one square a side and would hide a second king.
  int kings[2] = {0, 0};
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) {
      const shogi::Cell c = pos.At(shogi::MakeSquare(file, rank));
      if (shogi::IsPiece(c) && shogi::CodeOf(c) == shogi::kKing) ++kings[shogi::SideOf(c)];
    }
  return kings[0] > 1 || kings[1] > 1 ? "two kings of one side" : "";
}

}  // namespace ranzo::mate
