// Squares, moves and move lists of the rules engine.
#pragma once

#include <cstdint>

namespace ranzo::shogi {

// The attacker (先手) moves first and checks at every move; the defender
// (後手) holds the king.
enum Side : int { kDefender = 0, kAttacker = 1 };

// Piece codes: 0 none, 1..7 歩 香 桂 銀 金 角 飛, 8 玉, code + 8 the promoted
// form (9 と 10 杏 11 圭 12 全 14 馬 15 龍; 13 names no piece).
enum PieceCode : int {
  kNoPiece = 0,
  kPawn = 1,
  kLance,
  kKnight,
  kSilver,
  kGold,
  kBishop,
  kRook,
  kKing,
};
constexpr int kAttackerFlag = 0x80;
constexpr int kPieceMask = 0x0F;
// The pieces of one set by unpromoted code (the kings aside): 18 歩, 4 香 桂 銀 金, 2 角 飛.
inline constexpr int kPieceSet[8] = {0, 18, 4, 4, 4, 4, 2, 2};

constexpr Side Opponent(Side s) { return static_cast<Side>(1 - s); }

// A square is 16 * file + rank + 2. The cells of files 0 and 10 and of the
// nibbles outside 3..11 are walls, so a step or a knight's jump from any
// square of the board lands on a cell of the array and never wraps to
// another file.
using Square = int;
constexpr Square kNoSquare = 0;
constexpr int kCellCount = 16 * 11;

constexpr Square MakeSquare(int file, int rank) { return 16 * file + rank + 2; }
constexpr int FileOf(Square s) { return s >> 4; }
constexpr int RankOf(Square s) { return (s & 15) - 2; }

// A cell holds 0 for empty, or a PieceCode plus kAttackerFlag for the
// attacker's pieces. kWall lies outside the board.
using Cell = std::uint8_t;
constexpr Cell kEmpty = 0;
constexpr Cell kWall = 0x40;

constexpr int CodeOf(Cell c) { return c & kPieceMask; }
constexpr bool IsPiece(Cell c) { return c != kEmpty && c != kWall; }
constexpr Side SideOf(Cell c) { return (c & kAttackerFlag) != 0 ? kAttacker : kDefender; }
constexpr Cell MakeCell(Side s, int code) {
  return static_cast<Cell>(code | (s == kAttacker ? kAttackerFlag : 0));
}

constexpr int kPromoted = 8;  // code + 8 is the promoted form
constexpr bool CanPromote(int code) { return code >= kPawn && code <= kRook && code != kGold; }
// The kind a captured piece goes to the hand as: 0 for the king.
constexpr int HandKind(int code) { return code == kKing ? 0 : code & 7; }

// Ranks counted from the side's own back rank: 1 is the far rank.
constexpr int FarRank(Side s, int rank) { return s == kAttacker ? rank : 10 - rank; }
constexpr bool InPromotionZone(Side s, Square sq) { return FarRank(s, RankOf(sq)) <= 3; }

// from is kNoSquare for a drop; piece is the code of the piece as it stood
// (the kind dropped), promote whether it promotes on arrival.
struct Move {
  std::uint8_t from;
  std::uint8_t to;
  std::uint8_t piece;
  bool promote;

  bool IsDrop() const { return from == kNoSquare; }
  friend bool operator==(const Move&, const Move&) = default;
};

constexpr Move MakeBoardMove(Square from, Square to, int piece, bool promote) {
  return {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to), static_cast<std::uint8_t>(piece),
          promote};
}
constexpr Move MakeDrop(Square to, int kind) {
  return {kNoSquare, static_cast<std::uint8_t>(to), static_cast<std::uint8_t>(kind), false};
}

// At most 7 drops and, from the first piece of each of 8 lines and 2
// knights' squares, 2 moves each reach one square: 27 per square.
constexpr int kMaxMoves = 81 * (7 + 2 * 10);

class MoveList {
 public:
  void Add(Move m) { moves_[size_++] = m; }
  int Size() const { return size_; }
  const Move& operator[](int i) const { return moves_[i]; }
  const Move* begin() const { return moves_; }
  const Move* end() const { return moves_ + size_; }
  void Clear() { size_ = 0; }
  void Set(int i, Move m) { moves_[i] = m; }
  void Resize(int n) { size_ = n; }
  // Keeps the moves for which keep(move) holds, in their order.
  template <typename Keep>
  void Filter(Keep keep) {
    int n = 0;
    for (int i = 0; i < size_; ++i)
      if (keep(moves_[i])) moves_[n++] = moves_[i];
    size_ = n;
  }

 private:
  Move moves_[kMaxMoves];
  int size_ = 0;
};

}  // namespace ranzo::shogi
