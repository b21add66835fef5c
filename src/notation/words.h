// The words of a move text behind the piece: direction, promotion, drop.
#pragma once

namespace ranzo::notation {

// Seen from the mover (for the defender the board is turned round).
enum Vertical { kNoVertical, kUp, kBack, kSideways };              // 上 (行) / 引 (下) / 寄
enum Horizontal { kNoHorizontal, kRight, kLeft, kStraight };       // 右 / 左 / 直
enum Promotion { kNoPromotionWord, kPromotes, kStaysUnpromoted };  // 成 / 不成 (生)

}  // namespace ranzo::notation
