#include "shogi/position.h"

#include "shogi/pieces.h"

namespace ranzo::shogi {

Position::Position() : hands_{}, kings_{kNoSquare, kNoSquare}, toMove_(kAttacker) {
  cells_.fill(kWall);
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) cells_[MakeSquare(file, rank)] = kEmpty;
}

void Position::Put(Square s, Cell c) {
  for (Square& king : kings_)
    if (king == s) king = kNoSquare;
  cells_[s] = c;
  if (IsPiece(c) && CodeOf(c) == kKing) kings_[SideOf(c)] = s;
}

bool Position::Attacked(Square s, Side by) const {
  for (int d = 0; d < kDirectionCount; ++d) {
    const Cell c = cells_[s - Delta(by, d)];
    if (IsPiece(c) && SideOf(c) == by && Steps(CodeOf(c), d)) return true;
  }
  for (int d = 0; d < kLineDirections; ++d) {
    const int delta = Delta(by, d);
    Square from = s - delta;
    while (cells_[from] == kEmpty) from -= delta;
    const Cell c = cells_[from];
    if (IsPiece(c) && SideOf(c) == by && Slides(CodeOf(c), d)) return true;
  }
  return false;
}

void Position::Play(Move m) {
  const Side us = toMove_;
  if (m.IsDrop()) {
    cells_[m.to] = MakeCell(us, m.piece);
    --hands_[us][m.piece];
  } else {
    const Cell captured = cells_[m.to];
    if (captured != kEmpty) {
      const int kind = HandKind(CodeOf(captured));
      if (kind == 0)
        kings_[SideOf(captured)] = kNoSquare;
      else
        ++hands_[us][kind];
    }
    const int code = m.piece + (m.promote ? kPromoted : 0);
    cells_[m.from] = kEmpty;
    cells_[m.to] = MakeCell(us, code);
    if (code == kKing) kings_[us] = m.to;
  }
  toMove_ = Opponent(us);
}

}  // namespace ranzo::shogi
