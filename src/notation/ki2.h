// The KI2 text of one move: "24飛", "２四飛", "同歩成", "22金右", "55角打".
#pragma once

#include <cstddef>
#include <string>

#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::notation {

enum class SquareStyle {
  kAscii,     // "24": two ASCII digits, file then rank, as the converter has always written
  kStandard,  // "２四": a full-width file digit and a kanji rank
};

// The longest text: a standard square (4 bytes), 成銀 (4), 右上 (4), 不成 (4).
constexpr std::size_t kMaxKi2MoveLength = 16;

struct Ki2Text {
  std::size_t length;  // the bytes written
  bool unique;         // the words name this move alone; false only where a
                       // side has more pieces than a set holds (two kings, or
                       // three 龍 or 馬 round one square) and no words can
};

// Writes the Shift_JIS text of move, a legal move of the side to move of pos,
// to out (room for kMaxKi2MoveLength bytes, no NUL added). previous is the
// destination of the move before, for 同, or kNoSquare.
//
// The text is the destination (同 when it is previous), the piece as it stands
// before the move (歩 香 桂 銀 金 角 飛 玉 と 成香 成桂 成銀 馬 龍), the
// direction words when another piece of the mover of the same code could also
// go there (pinned or not: KI2 readers tell the pieces apart as they stand),
// then 成, 不成 (the move could promote but does not) or 打 (a drop where such a
// piece on the board could also go).
//
// Direction words, as the Japan Shogi Association writes them, seen from the
// mover (for the defender the board is turned round):
//   上 the piece moves forward, 引 backward, 寄 sideways;
//   直 it moves one square straight forward;
//   右 it comes from the right of the destination's file, 左 from the left,
//     and none of the others the words leave does ("左上": of those moving
//     forward, the only one from the left). A 龍 or 馬 on the destination's
//     file comes from the side away from the other one.
// The first of these that names the piece alone is written: 上/引/寄; 直
// (not for 龍 and 馬, which have 右/左 instead); 右/左; 右/左 with 上/引/寄.
// The movement comes first, as KI2 writers have it, for 龍 and 馬 too.
// So golds on 33, 23 and 13 going to 22 are 22金左, 22金直 and 22金右; golds
// on 21, 32 and 23 are 22金引, 22金寄 and 22金上; a dragon on 23 beside one on
// 33, both going to 22, is 22龍右, the one on 33 22龍左; dragons on 31 and 52
// going to 22 are 22龍引 and 22龍寄, those on 11 and 33 22龍引 and 22龍上.
//
// These texts read the same where 右 and 左 are taken as the pieces standing
// farthest right or left among those left (ResolveMove reads the old notation
// so) and where they are taken as KI2 readers take them (Notation::kKi2).
Ki2Text WriteKi2Move(const shogi::Position& pos, const shogi::Move& move, shogi::Square previous,
                     SquareStyle style, char* out);

}  // namespace ranzo::notation
