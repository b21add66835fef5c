// Rewrites the move text of one solution line into KI2 move text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/console.h"
#include "shogi/types.h"

namespace ranzo {

// The longest solution line read, its line end included: 1 MiB, a thousand
// times the longest solution of record written on one line. A longer line is
// reported and skipped whole, never cut into lines, so that what it costs
// stays the same whatever the file holds.
constexpr std::size_t kMaxSolutionLine = std::size_t{1} << 20;

// The longest move text a solution line can carry: it starts behind the
// line's first byte at the earliest.
constexpr std::size_t kMaxMoveText = kMaxSolutionLine - 1;

// Worst expansion, per row of the scan, of n input bytes:
//   a square or 同 (2 bytes) becomes a turn mark and the unit (4), plus one
//     line end before every 10th move after the first: at most n/20 line ends;
//   生 becomes 不成 (2 -> 4); 生上/生引/生下 become 上不成/引不成 (4 -> 6);
//   不成上/不成引, 合, 下 keep their size; a dropped 行/上 shrinks;
//   a copied unit may gain the automatic 成 (2 -> 4);
//   the endings: "\nまで詰\n" (8) for at least ま (2), "まで不詰\n" (9) for at
//     least ま…逃れ (6), "\n*以下逃れ\n" (11) for 以下逃れ (8), or a line end
//     and a copy of the rest: at most 2 * rest + 4;
//   a single odd last byte is copied (1 -> 1).
// So the text never exceeds 2n + n/20 + 4 bytes, and a NUL follows it.
constexpr std::size_t TranslatedCapacity(std::size_t n) { return 2 * n + n / 20 + 4 + 1; }
constexpr std::size_t kTranslatedCapacity = TranslatedCapacity(kMaxMoveText);

class MoveTranslator {
 public:
  // Who makes the next move: the attacker ("▲") or the defender ("▽").
  shogi::Side sideToMove = shogi::kAttacker;

  // Translates a NUL-terminated move text of at most kMaxMoveText bytes (a
  // longer one is read only that far). May cut the text in place behind the
  // 詰 or 必至 of its closing phrase. The result stays valid until the next call.
  std::string_view Translate(char* moveText, Console& console);

 private:
  std::string out_;  // room for the longest text the move text can give; kept
};

}  // namespace ranzo
