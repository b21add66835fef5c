#include "shogi/position.h"

#include "shogi/pieces.h"

namespace ranzo::shogi {

namespace {

constexpr int kCodeWithoutPiece = 13;  // 金 + 8

}  // namespace

Position::Position() : hands_{}, kings_{kNoSquare, kNoSquare}, toMove_(kAttacker) {
  cells_.fill(kWall);
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) cells_[MakeSquare(file, rank)] = kEmpty;
}

SetupStatus Position::Set(const Problem& problem) {
  *this = Position();
  SetupStatus status = SetupStatus::kOk;
  const auto fault = [&status](SetupStatus s) {
    if (status == SetupStatus::kOk) status = s;
  };
  for (int file = 1; file <= 9; ++file) {
    for (int rank = 1; rank <= 9; ++rank) {
      const int value = problem.board[file][rank];
      const int code = value & kPieceMask;
      if (code == kNoPiece || code == kCodeWithoutPiece) {
        if (value != 0) fault(SetupStatus::kCellWithoutPiece);
        continue;
      }
      const Side side = (value & kAttackerFlag) != 0 ? kAttacker : kDefender;
      if (code == kKing && kings_[side] != kNoSquare) fault(SetupStatus::kExtraKing);
      Put(MakeSquare(file, rank), MakeCell(side, code));
    }
  }
  for (const Side side : {kDefender, kAttacker}) {
    for (int kind = kPawn; kind <= kRook; ++kind) {
      const int count = problem.hands[side][kind];
      if (count < 0) fault(SetupStatus::kNegativeHand);
      hands_[side][kind] = count < 0 ? 0 : count;
    }
  }
  if (InCheck(kDefender)) fault(SetupStatus::kDefenderInCheck);
  return status;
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
