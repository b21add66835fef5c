// A shogi position: the board, both hands and the side to move.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "shogi/pieces.h"
#include "shogi/types.h"

namespace ranzo::shogi {

class Position {
 public:
  // An empty board, empty hands, the attacker to move.
  Position();

  Cell At(Square s) const { return cells_[s]; }
  int HandCount(Side s, int kind) const { return hands_[s][kind]; }
  Side ToMove() const { return toMove_; }
  Square King(Side s) const { return kings_[s]; }

  // Whether a piece of side by attacks s; with vacated, as if that square
  // were empty (a king stepping along a line it is checked on).
  bool Attacked(Square s, Side by, Square vacated = kNoSquare) const;
  // The square of a piece of side by attacking s, or kNoSquare; with two,
  // the second goes to second.
  Square Attackers(Square s, Side by, Square& second) const;

  // The board and the side to move, hashed: equal positions hash alike
  // whatever the moves that led to them. The hands are not in it.
  std::uint64_t BoardKey() const { return key_ ^ (toMove_ == kAttacker ? kSideKey : 0); }
  // BoardKey after m, without playing it.
  std::uint64_t BoardKeyAfter(Move m) const;
  // A side without a king is never in check.
  bool InCheck(Side s) const { return kings_[s] != kNoSquare && Attacked(kings_[s], Opponent(s)); }

  // Plays a move of the side to move without testing it.
  void Play(Move m);

  // Editing, for setting positions up. A side's king is the last one put.
  void Put(Square s, Cell c);
  void SetHand(Side s, int kind, int count) { hands_[s][kind] = count; }
  void SetToMove(Side s) { toMove_ = s; }

  static constexpr std::uint64_t kSideKey = 0x9E3779B97F4A7C15ull;

  // Calls f(square) for every line piece (香 角 飛 馬 龍) of side s, file by
  // file from file 1, each from rank 1.
  template <typename F>
  void ForEachLinePiece(Side s, F f) const {
    ForEachBit(lines_[s], f);
  }
  // The same for every piece of side s.
  template <typename F>
  void ForEachPiece(Side s, F f) const {
    ForEachBit(pieces_[s], f);
  }
  // The same for the pieces of side s on the squares of area, a set of
  // squares as Area makes them.
  using Squares = std::array<std::uint64_t, 3>;
  template <typename F>
  void ForEachPieceIn(Side s, const Squares& area, F f) const {
    const std::uint64_t words[3] = {pieces_[s][0] & area[0], pieces_[s][1] & area[1],
                                    pieces_[s][2] & area[2]};
    ForEachBit(words, f);
  }
  static constexpr void AddTo(Squares& area, Square s) {
    area[(s - kFirstCell) >> 6] |= std::uint64_t{1} << ((s - kFirstCell) & 63);
  }
  // Whether the line piece on from reaches to along one of its lines, the
  // square vacated counted as empty.
  bool LineReaches(Square from, Square to, Square vacated = kNoSquare) const {
    const int step = StepBetween(from, to);
    const Cell c = cells_[from];
    if (step == 0 || !Slides(CodeOf(c), DirectionOf(SideOf(c), step))) return false;
    Square x = from + step;
    while (x != to && (cells_[x] == kEmpty || x == vacated)) x += step;
    return x == to;
  }

 private:
  // The pieces and the line pieces of each side, a bit a cell from the
  // first square's.
  static constexpr Square kFirstCell = MakeSquare(1, 1);
  template <typename F>
  static void ForEachBit(const std::uint64_t (&words)[3], F f) {
    for (int word = 0; word < 3; ++word)
      for (std::uint64_t bits = words[word]; bits != 0; bits &= bits - 1)
        f(static_cast<Square>(kFirstCell + 64 * word + std::countr_zero(bits)));
  }
  // A piece put on s or taken off it.
  void FlipPiece(Square s, Cell c) {
    if (!IsPiece(c)) return;
    const int i = s - kFirstCell;
    const std::uint64_t bit = std::uint64_t{1} << (i & 63);
    pieces_[SideOf(c)][i >> 6] ^= bit;
    const int code = CodeOf(c);
    if (code == kLance || code == kBishop || code == kRook || code >= kBishop + kPromoted)
      lines_[SideOf(c)][i >> 6] ^= bit;
  }

  std::array<Cell, kCellCount> cells_;
  std::array<std::array<int, 8>, 2> hands_;  // [side][kind 1..7]; index 0 unused
  Square kings_[2];
  Side toMove_;
  std::uint64_t key_ = 0;  // of the cells
  std::uint64_t lines_[2][3] = {};
  std::uint64_t pieces_[2][3] = {};
};

}  // namespace ranzo::shogi
