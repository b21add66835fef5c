// The problem files of --format=kif|csa|jkf and the lines of --sfen-list,
// each written from a Game. Texts come with "\n" line ends, the Shift_JIS
// ones as Shift_JIS; the caller makes the file's line ends and encoding.
#pragma once

#include <string>

#include "formats/game.h"

namespace ranzo::formats {

// KIF: the header items, both hands written out (the defender's too: readers
// refuse 残り全部) around the diagram, then the numbered moves with their
// origins ("   1 ２二銀打", "   2 同　金(31)"), 詰み behind a mate and the
// closing line "まで3手で詰み". A move that did not resolve ends the moves
// with a comment line saying so.
void WriteKif(const Game& game, std::string& out);

// CSA V2.2 (read by the readers that know 2.x alone, and by all that know
// V3.0): the encoding comment, the board as P1…P9, the hands as P+ and P-
// (every piece named), "+" to move, the header items as comments ("'*"), the moves
// ("+0022GI", "-3122KI"), %TSUMI behind a mate. encoding names the file's
// encoding in its first line ("SHIFT_JIS", "UTF-8").
void WriteCsa(const Game& game, std::string_view encoding, std::string& out);

// JKF, the JSON of json-kifu-format, in UTF-8: the header items, the initial
// position (board, hands, color), the moves with color, from, to, piece,
// promote (where the move may promote), same, capture and relative (the
// direction words of the KI2 text), {"special":"TSUMI"} behind a mate, a
// move that did not resolve as a comment of the last move. One line.
void WriteJkf(const Game& game, std::string& out);

// One line of the SFEN list, without its line end: "sfen <board> b <hands> 1",
// then " moves" and the USI moves of the main line when it has any.
void WriteSfenLine(const Game& game, std::string& out);

}  // namespace ranzo::formats
