#include "shogi/movegen.h"

#include <cstdlib>

#include "shogi/pieces.h"

namespace ranzo::shogi {

namespace {

// A pawn or lance on the far rank, or a knight on the far two ranks, could
// never move again.
bool IsDeadEnd(Side s, int code, Square to) {
  const int far = FarRank(s, RankOf(to));
  return ((code == kPawn || code == kLance) && far == 1) || (code == kKnight && far <= 2);
}

bool IsTarget(Side us, Cell c) { return c == kEmpty || (IsPiece(c) && SideOf(c) != us); }

void AddBoardMove(Side us, Square from, Square to, int code, MoveList& list) {
  if (CanPromote(code) && (InPromotionZone(us, from) || InPromotionZone(us, to))) {
    list.Add(MakeBoardMove(from, to, code, true));
    if (IsDeadEnd(us, code, to)) return;
  }
  list.Add(MakeBoardMove(from, to, code, false));
}

void AddPieceMoves(const Position& pos, Square from, MoveList& list) {
  const Side us = pos.ToMove();
  const int code = CodeOf(pos.At(from));
  for (int d = 0; d < kDirectionCount; ++d) {
    if (!Steps(code, d)) continue;
    const Square to = from + Delta(us, d);
    if (IsTarget(us, pos.At(to))) AddBoardMove(us, from, to, code, list);
  }
  for (int d = 0; d < kLineDirections; ++d) {
    if (!Slides(code, d)) continue;
    const int delta = Delta(us, d);
    Square to = from + delta;
    for (; pos.At(to) == kEmpty; to += delta) AddBoardMove(us, from, to, code, list);
    if (IsTarget(us, pos.At(to))) AddBoardMove(us, from, to, code, list);
  }
}

void AddDrops(const Position& pos, MoveList& list) {
  const Side us = pos.ToMove();
  const Cell ownPawn = MakeCell(us, kPawn);
  bool pawnOnFile[10] = {};
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank)
      if (pos.At(MakeSquare(file, rank)) == ownPawn) pawnOnFile[file] = true;
  for (int kind = kPawn; kind <= kRook; ++kind) {
    if (pos.HandCount(us, kind) <= 0) continue;
    for (int file = 1; file <= 9; ++file) {
      if (kind == kPawn && pawnOnFile[file]) continue;
      for (int rank = 1; rank <= 9; ++rank) {
        const Square to = MakeSquare(file, rank);
        if (pos.At(to) == kEmpty && !IsDeadEnd(us, kind, to)) list.Add(MakeDrop(to, kind));
      }
    }
  }
}

// The drops of AddDrops that land on one square.
void AddDropsTo(const Position& pos, Square to, MoveList& list) {
  if (pos.At(to) != kEmpty) return;
  const Side us = pos.ToMove();
  for (int kind = kPawn; kind <= kRook; ++kind) {
    if (pos.HandCount(us, kind) <= 0 || IsDeadEnd(us, kind, to)) continue;
    if (kind == kPawn) {
      bool pawnOnFile = false;
      for (int rank = 1; rank <= 9; ++rank)
        pawnOnFile |= pos.At(MakeSquare(FileOf(to), rank)) == MakeCell(us, kPawn);
      if (pawnOnFile) continue;
    }
    list.Add(MakeDrop(to, kind));
  }
}

void GenerateBoardMoves(const Position& pos, MoveList& list) {
  for (int file = 1; file <= 9; ++file) {
    for (int rank = 1; rank <= 9; ++rank) {
      const Square from = MakeSquare(file, rank);
      const Cell c = pos.At(from);
      if (IsPiece(c) && SideOf(c) == pos.ToMove()) AddPieceMoves(pos, from, list);
    }
  }
}

// On one line (file, rank or diagonal) through the king: only a move from
// such a square can uncover an attack on it.
bool Aligned(Square a, Square b) {
  const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
  return df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
}

bool LeavesKingAttacked(const Position& pos, Move m, bool inCheck) {
  const Side us = pos.ToMove();
  const Square king = pos.King(us);
  if (king == kNoSquare) return false;
  // Out of check, a drop or a move off the king's lines uncovers nothing,
  // and taking a piece never adds an attacker.
  if (!inCheck && (m.IsDrop() || (m.from != king && !Aligned(m.from, king)))) return false;
  Position next = pos;
  next.Play(m);
  return next.Attacked(next.King(us), Opponent(us));
}

// The opponent can answer a check only by moving: a dropped pawn's check
// stands next to the king and cannot be blocked.
bool DropPawnMates(const Position& pos, Move m) {
  const Side us = pos.ToMove();
  const Square king = pos.King(Opponent(us));
  if (king == kNoSquare || m.to + Delta(us, 0) != king) return false;
  Position next = pos;
  next.Play(m);
  MoveList replies;
  GenerateBoardMoves(next, replies);
  for (const Move& r : replies)
    if (!LeavesKingAttacked(next, r, true)) return false;
  return true;
}

bool Legal(const Position& pos, const Move& m, bool inCheck) {
  if (LeavesKingAttacked(pos, m, inCheck)) return false;
  return !(m.IsDrop() && m.piece == kPawn && DropPawnMates(pos, m));
}

void KeepLegal(const Position& pos, MoveList& list) {
  const bool inCheck = pos.InCheck(pos.ToMove());
  list.Filter([&](const Move& m) { return Legal(pos, m, inCheck); });
}

}  // namespace

void GenerateMoves(const Position& pos, MoveList& list) {
  list.Clear();
  GenerateBoardMoves(pos, list);
  AddDrops(pos, list);
  KeepLegal(pos, list);
}

void GeneratePieceMovesTo(const Position& pos, Square to, MoveList& list) {
  list.Clear();
  GenerateBoardMoves(pos, list);
  list.Filter([to](const Move& m) { return m.to == to; });
  AddDropsTo(pos, to, list);
}

void GenerateMovesTo(const Position& pos, Square to, MoveList& list) {
  GeneratePieceMovesTo(pos, to, list);  // filtered by destination before the costly legality tests
  KeepLegal(pos, list);
}

bool IsLegal(const Position& pos, const Move& m) { return Legal(pos, m, pos.InCheck(pos.ToMove())); }

bool HasLegalMove(const Position& pos) {
  MoveList list;
  GenerateMoves(pos, list);
  return list.Size() > 0;
}

bool IsCheckmate(const Position& pos) { return pos.InCheck(pos.ToMove()) && !HasLegalMove(pos); }

std::uint64_t Perft(const Position& pos, int depth) {
  if (depth <= 0) return 1;
  MoveList list;
  GenerateMoves(pos, list);
  if (depth == 1) return static_cast<std::uint64_t>(list.Size());
  std::uint64_t count = 0;
  for (const Move& m : list) {
    Position next = pos;
    next.Play(m);
    count += Perft(next, depth - 1);
  }
  return count;
}

}  // namespace ranzo::shogi
