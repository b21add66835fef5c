// Move notation to legal moves: "24飛", "同角上成", "55成桂上", "22歩合".
#pragma once

#include <cstddef>
#include <string_view>

#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::shogi {

// A move's text, as Shift_JIS bytes: the destination (two ASCII digits, file
// then rank; a full-width file digit and a kanji rank, "２四"; or 同 for the
// destination of the move before, which may be followed by a full-width
// space), the piece (歩 香 桂 銀 金 角 飛 玉 王 と 杏 圭 全 馬 龍 竜, or 成香
// 成桂 成銀), then words in any order, at most one of each group:
//   成 promotes; 生 or 不成 does not;
//   打 or 合: a drop, which without it is meant only when no piece on the
//     board of that kind can go there;
//   上 or 行: the piece moves forward; 引 or 下: backward; 寄: sideways;
//   直: straight forward; 右 or 左: of the pieces that fit the other words,
//     the one farthest right or left as the mover sees the board.
enum class ResolveStatus {
  kOk,
  kBadSquare,         // neither two digits 1 to 9, nor １ to ９ and 一 to 九, nor 同
  kNoPreviousMove,    // 同 with no move before it
  kUnknownPiece,      // no piece name behind the destination
  kUnknownWord,       // behind the piece, something that is no word above
  kConflictingWords,  // two words of one group, or one word twice
  kNoMove,            // no legal move fits
  kAmbiguous,         // pieces on several squares fit
};

// How the promotion of a resolved move was settled.
enum class Implicit {
  kNo,      // the text says it, or the move cannot promote
  kChoice,  // the text says nothing and the move may promote: it promotes
            // for the attacker's 同 by 飛, 角 or 歩 on ranks 1 to 3 or by 香
            // on rank 2, and otherwise does not
  kForced,  // the text says nothing and the move must promote
};

struct Resolution {
  ResolveStatus status;
  Move move;  // when kOk
  Implicit implicit;
  int matches;  // the squares fitting pieces come from; all drops count as one
};

// Resolves the text of one move for the side to move of pos. previous is the
// destination of the move before, for 同, or kNoSquare.
Resolution ResolveMove(const Position& pos, std::string_view text, Square previous);

// The length of the move text at the start of text: up to the next square ("24"
// or "２四") or 同, or the ending. 0 when text starts with the ending: its end,
// "/", a line end, "ま" (まで…) or "以下".
std::size_t MoveTextLength(std::string_view text);

struct SequenceMove {
  Resolution resolution;
  std::size_t offset;  // of the move's text
  std::size_t length;
};

struct SequenceResult {
  int count;             // entries written to out
  ResolveStatus status;  // of the last entry: kOk unless a move failed
  std::size_t consumed;  // the bytes of the moves played
};

// Resolves the moves of a move text ("24飛同玉23金") one after another, playing
// each on pos and keeping previous at its destination. Stops at the ending, at
// the first move that does not resolve (written to out, not played), or when
// capacity entries are written; text.substr(consumed) holds what is left.
SequenceResult ResolveSequence(Position& pos, std::string_view text, Square& previous, SequenceMove* out,
                               int capacity);

}  // namespace ranzo::shogi
