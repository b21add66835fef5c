/*
 * Carries a position and the last destination through a line, so each move is described on the
 * board it is played from; moves must therefore come in playing order.
 */
#include "notation/line.h"

#include "common/sjis.h"

namespace ranzo::notation {

using namespace shogi;  // the squares, pieces and moves of the rules engine

void LineMove::AppendKi2(std::string& out, SquareStyle style) const {
  const std::string_view text = Ki2();
  // The two ASCII digits of a destination (同 is the same in both).
  if (style == SquareStyle::kAscii || same || text.size() < 2) {
    out.append(text);
    return;
  }
  // For "24飛", file 2 and rank 4 give "２四", and substr(2) drops the two ASCII digits, leaving "飛".
  out.append(sjis::kWideDigits[FileOf(move.to)]).append(sjis::kKanjiNumerals[RankOf(move.to)]);
  out.append(text.substr(2));
}

void LineWriter::Start(const Position& start) {
  position_ = start;
  previous_ = kNoSquare;
}

LineMove LineWriter::Write(const Move& move) { return Next(move, true); }

LineMove LineWriter::Play(const Move& move) { return Next(move, false); }

LineMove LineWriter::Next(const Move& move, bool write) {
  LineMove m;
  m.move = move;
  m.side = position_.ToMove();
  m.captured = CodeOf(position_.At(move.to));
  m.same = previous_ != kNoSquare && move.to == previous_;
  m.mayPromote = !move.IsDrop() && CanPromote(move.piece) &&
                 (InPromotionZone(m.side, move.from) || InPromotionZone(m.side, move.to));
  m.ki2Length = write ? WriteKi2Move(position_, move, previous_, SquareStyle::kAscii, m.ki2).length : 0;
  // Played only now: the side, the captured piece and the text above need the board before the
  // move, and 同 needs the old previous_.
  position_.Play(move);
  previous_ = move.to;
  return m;
}

}  // namespace ranzo::notation
