// The attacker's pieces in hand, packed: one byte a kind (歩 in byte 1 …
// 飛 in byte 7), the top bit of each byte kept clear so that a subtraction
// shows in it whether one hand holds at least the other's pieces.
#pragma once

#include <algorithm>
#include <cstdint>

#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::mate {

class Hand {
 public:
  constexpr Hand() = default;
  static Hand Of(const shogi::Position& pos, shogi::Side side) {
    Hand h;
    for (int k = shogi::kPawn; k <= shogi::kRook; ++k) h.Set(k, std::clamp(pos.HandCount(side, k), 0, kMax));
    return h;
  }
  // Every count at its largest: the disproof hand of a position whatever
  // the attacker holds.
  static constexpr Hand Full() {
    Hand h;
    for (int k = shogi::kPawn; k <= shogi::kRook; ++k) h.Set(k, kMax);
    return h;
  }

  constexpr int Count(int kind) const { return static_cast<int>(bits_ >> (8 * kind) & 0x7F); }
  constexpr void Set(int kind, int n) {
    bits_ = (bits_ & ~(std::uint64_t{0xFF} << (8 * kind))) | std::uint64_t(n) << (8 * kind);
  }
  constexpr void Add(int kind) { Set(kind, std::min(Count(kind) + 1, kMax)); }
  constexpr void Remove(int kind) { Set(kind, std::max(Count(kind) - 1, 0)); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint64_t Bits() const { return bits_; }

  // Whether this hand holds at least every piece of other.
  constexpr bool Covers(Hand other) const { return ((bits_ - other.bits_) & kGuards) == 0; }

  friend constexpr Hand Max(Hand a, Hand b) {
    Hand h;
    for (int k = shogi::kPawn; k <= shogi::kRook; ++k) h.Set(k, std::max(a.Count(k), b.Count(k)));
    return h;
  }
  friend constexpr Hand Min(Hand a, Hand b) {
    Hand h;
    for (int k = shogi::kPawn; k <= shogi::kRook; ++k) h.Set(k, std::min(a.Count(k), b.Count(k)));
    return h;
  }
  friend constexpr bool operator==(Hand, Hand) = default;

  static constexpr int kMax = 127;

 private:
  static constexpr std::uint64_t kGuards = 0x8080808080808080ull;
  std::uint64_t bits_ = 0;
};

}  // namespace ranzo::mate
