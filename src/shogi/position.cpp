#include "shogi/position.h"

#include "shogi/pieces.h"

namespace ranzo::shogi {

namespace {

// One random number for each cell and each of the 32 values a piece's cell
// takes (side flag and code).
struct Zobrist {
  std::uint64_t key[kCellCount][32];
  constexpr Zobrist() : key() {
    std::uint64_t x = 0x243F6A8885A308D3ull;
    for (auto& cell : key) {
      for (std::uint64_t& k : cell) {
        x += 0x9E3779B97F4A7C15ull;  // splitmix64
        std::uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        k = z ^ (z >> 31);
      }
    }
  }
};
constexpr Zobrist kZobrist;

constexpr std::uint64_t CellKey(Square s, Cell c) {
  return IsPiece(c) ? kZobrist.key[s][(c & kPieceMask) | (SideOf(c) == kAttacker ? 16 : 0)] : 0;
}

}  // namespace

Position::Position() : hands_{}, kings_{kNoSquare, kNoSquare}, toMove_(kAttacker) {
  cells_.fill(kWall);
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) cells_[MakeSquare(file, rank)] = kEmpty;
}

void Position::Put(Square s, Cell c) {
  for (Square& king : kings_)
    if (king == s) king = kNoSquare;
  key_ ^= CellKey(s, cells_[s]) ^ CellKey(s, c);
  FlipPiece(s, cells_[s]);
  FlipPiece(s, c);
  cells_[s] = c;
  if (IsPiece(c) && CodeOf(c) == kKing) kings_[SideOf(c)] = s;
}

namespace {}  // namespace

bool Position::Attacked(Square s, Side by, Square vacated) const {
  for (int d = 0; d < kDirectionCount; ++d)
    if (StepsFrom(by, cells_[s - Delta(by, d)], d)) return true;
  bool found = false;
  ForEachLinePiece(by, [&](Square from) { found = found || LineReaches(from, s, vacated); });
  return found;
}

Square Position::Attackers(Square s, Side by, Square& second) const {
  Square first = kNoSquare;
  second = kNoSquare;
  const auto found = [&](Square from) {
    if (first == kNoSquare)
      first = from;
    else
      second = from;
  };
  for (int d = 0; d < kDirectionCount && second == kNoSquare; ++d) {
    const Square from = s - Delta(by, d);
    if (StepsFrom(by, cells_[from], d)) found(from);
  }
  ForEachLinePiece(by, [&](Square from) {
    if (second == kNoSquare && LineReaches(from, s)) found(from);
  });
  return first;
}

std::uint64_t Position::BoardKeyAfter(Move m) const {
  const Side us = toMove_;
  std::uint64_t key = key_;
  if (m.IsDrop()) {
    key ^= CellKey(m.to, MakeCell(us, m.piece));
  } else {
    key ^= CellKey(m.to, cells_[m.to]) ^ CellKey(m.from, cells_[m.from]) ^
           CellKey(m.to, MakeCell(us, m.piece + (m.promote ? kPromoted : 0)));
  }
  return key ^ (us == kAttacker ? 0 : kSideKey);
}

void Position::Play(Move m) {
  const Side us = toMove_;
  if (m.IsDrop()) {
    cells_[m.to] = MakeCell(us, m.piece);
    key_ ^= CellKey(m.to, cells_[m.to]);
    FlipPiece(m.to, cells_[m.to]);
    --hands_[us][m.piece];
  } else {
    const Cell captured = cells_[m.to];
    key_ ^= CellKey(m.to, captured) ^ CellKey(m.from, cells_[m.from]);
    if (captured != kEmpty) {
      const int kind = HandKind(CodeOf(captured));
      if (kind == 0)
        kings_[SideOf(captured)] = kNoSquare;
      else
        ++hands_[us][kind];
    }
    const int code = m.piece + (m.promote ? kPromoted : 0);
    FlipPiece(m.to, captured);
    FlipPiece(m.from, cells_[m.from]);
    cells_[m.from] = kEmpty;
    cells_[m.to] = MakeCell(us, code);
    FlipPiece(m.to, cells_[m.to]);
    key_ ^= CellKey(m.to, cells_[m.to]);
    if (code == kKing) kings_[us] = m.to;
  }
  toMove_ = Opponent(us);
}

}  // namespace ranzo::shogi
