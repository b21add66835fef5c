// Move texts to legal moves: "24飛", "同角上成", "55成桂上", "22歩合".
#pragma once

#include <cstddef>
#include <string_view>

#include "common/chars.h"
#include "common/sjis.h"
#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::notation {

// A move's text, as Shift_JIS bytes: the destination (two ASCII digits, file
// then rank; a full-width file digit and a kanji rank, "２四"; or 同 for the
// destination of the move before, which may be followed by a full-width
// space), the piece (歩 香 桂 銀 金 角 飛 玉 王 と 杏 圭 全 馬 龍 竜, or 成香
// 成桂 成銀), then words: 直 for a piece moving straight forward; a drop
// without 打 is meant only when no piece of that kind on the board can go
// there.
enum class Notation {
  // The database's solution lines: words in any order, at most one of each
  // group: 成, 生 or 不成; 打 or 合; 上 or 行, 引 or 下, 寄; 直, 右 or 左. 右 or
  // 左 picks, of the pieces that fit the other words, the one farthest right
  // or left as the mover sees the board.
  // Where the text says nothing of a possible promotion, the attacker's 同
  // by 飛, 角 or 歩 on ranks 1 to 3, or by 香 on rank 2, promotes; any other
  // move does not; a move that must promote does.
  kNArch,
  // A KI2 file as today's readers take it: [右 左 直] [上 引 寄] [成 不成 打],
  // in that order, each at most once. Without 成 a move does not promote, so
  // a move that must promote needs it. 右 is a piece coming from the right of
  // the destination's file, 左 from its left (a 龍 or 馬 on the file is the
  // one the other word leaves); the words must tell apart every piece that
  // can go there as the pieces move, a pinned one too.
  kKi2,
};

enum class ResolveStatus {
  kOk,
  kBadSquare,         // neither two digits 1 to 9, nor １ to ９ and 一 to 九, nor 同
  kNoPreviousMove,    // 同 with no move before it
  kUnknownPiece,      // no piece name behind the destination
  kUnknownWord,       // behind the piece, something the notation has no word for
  kConflictingWords,  // two words of one group, or one word twice
  kNoMove,            // no legal move fits
  kAmbiguous,         // pieces on several squares fit
};

// How the promotion of a resolved move was settled.
enum class Implicit {
  kNo,      // the text says it, or the move cannot promote
  kChoice,  // the text says nothing, the move may promote: the old rule decided
  kForced,  // the text says nothing and the move must promote
};

struct Resolution {
  ResolveStatus status;
  shogi::Move move;  // when kOk
  Implicit implicit;
};

// Resolves the text of one move for the side to move of pos. previous is the
// destination of the move before, for 同, or kNoSquare.
Resolution ResolveMove(const shogi::Position& pos, std::string_view text, shogi::Square previous,
                       Notation notation = Notation::kNArch);

// Whether the old notation's 同 by piece (a code) on rank promotes where the
// text leaves it open: 飛, 角 and 歩 on ranks 1 to 3, 香 on rank 2. The rule
// is the attacker's only.
constexpr bool OldRulePromotes(int piece, int rank) {
  return ((piece == shogi::kRook || piece == shogi::kBishop || piece == shogi::kPawn) && rank <= 3) ||
         (piece == shogi::kLance && rank == 2);
}

// The length of the move text at the start of text: up to the next square ("24"
// or "２四") or 同, or the ending. 0 when text starts with the ending: its end,
// "/", a line end, "ま" (まで…) or "以下".
std::size_t MoveTextLength(std::string_view text);

// The length of text before its ending, as MoveTextLength finds it, other
// squares and all: a KI2 move's whole text, behind its turn mark.
std::size_t TextBeforeEnding(std::string_view text);

// Whether text starts with what begins a move: a square ("24", "２四") or 同.
bool StartsMove(std::string_view text);

// The turn marks of a KI2 move line: ▲ for the attacker, ▽ (the converter's)
// or △ (today's readers') for the defender.
inline bool IsTurnMark(std::string_view text, std::size_t i = 0) {
  return At(text, i, sjis::kTurnAttacker) || At(text, i, sjis::kTurnDefender) ||
         At(text, i, sjis::kTurnDefenderStandard);
}

// Where the move behind a turn mark at i - 2 ends: at the next turn mark or
// line end. A line end ends it even behind a lone lead byte.
inline std::size_t MoveSegmentEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] != '\n' && !IsTurnMark(text, i))
    i += i + 1 < text.size() && text[i + 1] == '\n' ? 1 : CharLength(text, i);
  return i;
}

}  // namespace ranzo::notation
