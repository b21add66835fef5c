// How each piece moves: directions, steps and lines.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "shogi/types.h"

namespace ranzo::shogi {

// Directions seen from the attacker, whose forward is towards rank 1; the
// defender's are the same turned round. 0..7 go round the compass from
// forward, 8 and 9 are the knight's jumps.
constexpr int kDirectionCount = 10;
constexpr int kLineDirections = 8;
constexpr int kDelta[kDirectionCount] = {-1, -17, -16, -15, 1, 17, 16, 15, -18, 14};

constexpr int Delta(Side s, int direction) { return s == kAttacker ? kDelta[direction] : -kDelta[direction]; }

constexpr std::uint16_t Bits(std::initializer_list<int> directions) {
  std::uint16_t m = 0;
  for (int d : directions) m = static_cast<std::uint16_t>(m | 1u << d);
  return m;
}

constexpr std::uint16_t kGoldSteps = Bits({0, 1, 7, 2, 6, 4});
constexpr std::uint16_t kDiagonals = Bits({1, 3, 5, 7});
constexpr std::uint16_t kOrthogonals = Bits({0, 2, 4, 6});

// By piece code: the directions of one step, and those of a line.
constexpr std::uint16_t kSteps[16] = {
    0,                          // none
    Bits({0}),                  // 歩
    0,                          // 香
    Bits({8, 9}),               // 桂
    Bits({0, 1, 7, 3, 5}),      // 銀
    kGoldSteps,                 // 金
    0,                          // 角
    0,                          // 飛
    kDiagonals | kOrthogonals,  // 玉
    kGoldSteps,                 // と
    kGoldSteps,                 // 杏
    kGoldSteps,                 // 圭
    kGoldSteps,                 // 全
    0,                          // no piece
    kOrthogonals,               // 馬
    kDiagonals,                 // 龍
};
constexpr std::uint16_t kLines[16] = {
    0, 0, Bits({0}), 0, 0, 0, kDiagonals, kOrthogonals, 0, 0, 0, 0, 0, 0, kDiagonals, kOrthogonals,
};

constexpr bool Steps(int code, int direction) { return (kSteps[code] >> direction & 1) != 0; }
constexpr bool Slides(int code, int direction) { return (kLines[code] >> direction & 1) != 0; }

}  // namespace ranzo::shogi
