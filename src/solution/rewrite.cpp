#include "solution/rewrite.h"

#include "common/chars.h"
#include "common/sjis.h"
#include "notation/notation.h"

namespace ranzo {

namespace {

// A move as the translation wrote it, in the standard notation: the square
// as a full-width digit and a kanji rank, the one-character promoted pieces
// as two.
void AppendStandard(std::string& out, std::string_view move) {
  if (move.size() >= 2 && move[0] >= '1' && move[0] <= '9' && move[1] >= '1' && move[1] <= '9') {
    out.append(sjis::kWideDigits[move[0] - '0']).append(sjis::kKanjiNumerals[move[1] - '0']);
    move.remove_prefix(2);
  }
  for (std::size_t i = 0; i < move.size();) {
    const std::size_t n = CharLength(move, i);
    const std::string_view c = move.substr(i, n);
    if (c == sjis::kPromotedLanceOld)
      out.append(sjis::kPromotedLance);
    else if (c == sjis::kPromotedKnightOld)
      out.append(sjis::kPromotedKnight);
    else if (c == sjis::kPromotedSilverOld)
      out.append(sjis::kPromotedSilver);
    else
      out.append(c);
    i += n;
  }
}

std::size_t CountTurnMarks(std::string_view text) {
  std::size_t marks = 0;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i))
    marks += notation::IsTurnMark(text, i) ? 1 : 0;
  return marks;
}

}  // namespace

void MoveLineRewriter::BeginProblem(int number) {
  number_ = number;
  written_ = 0;
}

void MoveLineRewriter::PutMove(std::string_view written, const ReplayMove* exact) {
  if (exact != nullptr)
    exact->played.AppendKi2(out_,
                            standard_ ? notation::SquareStyle::kStandard : notation::SquareStyle::kAscii);
  else if (standard_)
    AppendStandard(out_, written);
  else
    out_.append(written);
}

std::string_view MoveLineRewriter::Rewrite(const Replay& replay, std::string_view translated,
                                           Console& console) {
  // Only a line whose moves all resolve, and pair up one to one with the
  // moves the translation wrote, takes their exact texts.
  const std::vector<ReplayMove>* exact = nullptr;
  if (exact_) {
    const std::vector<ReplayMove>& line = replay.Line();
    if (!line.empty() && !line.back().Resolved()) {
      std::string number;
      AppendDecimal(number, number_, 4);
      console.Put(sjis::kExactPrefix)
          .Put(number)
          .Put(sjis::kCheckColon)
          .PutInt(replay.MovesBefore() + static_cast<long long>(line.size()));
      console.Put(sjis::kCheckMoveNumber).Put(" ").Put(line.back().text).Put(sjis::kExactUnresolved);
    } else if (CountTurnMarks(translated) == line.size()) {
      exact = &line;
    }
  }

  out_.clear();
  std::size_t index = 0;
  for (std::size_t i = 0; i < translated.size();) {
    if (!notation::IsTurnMark(translated, i)) {
      const std::size_t n = CharLength(translated, i);
      out_.append(translated.substr(i, n));
      i += n;
      continue;
    }
    ++written_;
    const bool defender = At(translated, i, sjis::kTurnDefender);
    out_.append(defender && standard_ ? sjis::kTurnDefenderStandard : translated.substr(i, 2));
    i += 2;
    const std::size_t end = notation::MoveSegmentEnd(translated, i);
    const std::string_view segment = translated.substr(i, end - i);
    const std::size_t move = notation::MoveTextLength(segment);
    PutMove(segment.substr(0, move), exact != nullptr ? &(*exact)[index] : nullptr);
    ++index;
    out_.append(segment.substr(move));  // an ending on the move's own line
    i = end;
  }
  if (standard_) StandardEndings();
  return out_;
}

// The endings as the readers take them: まで5手詰 becomes まで5手で詰み, まで詰
// the same with the count of the moves written, まで不詰 まで5手で不詰 on a line
// of its own. Others (必至, 逃れ詰) stay as they are.
void MoveLineRewriter::StandardEndings() {
  for (std::size_t at = 0; (at = out_.find(sjis::kUntil, at)) != std::string::npos;) {
    std::size_t i = at + sjis::kUntil.size();
    const std::size_t digits = i;
    while (i < out_.size() && out_[i] >= '0' && out_[i] <= '9') ++i;
    std::string count;
    AppendDecimal(count, written_);
    if (i > digits && At(out_, i, sjis::kMateIn)) {
      out_.replace(i, sjis::kMateIn.size(), std::string(sjis::kMovesIn).append(sjis::kMateWord));
    } else if (i == digits && At(out_, i, sjis::kMate) && (i + 2 == out_.size() || out_[i + 2] == '\n')) {
      out_.replace(i, sjis::kMate.size(), count + std::string(sjis::kMovesIn) + std::string(sjis::kMateWord));
      if (out_.back() == '\n') out_.pop_back();  // the caller ends the line
    } else if (i == digits && At(out_, i, sjis::kNoMate)) {
      out_.replace(i, sjis::kNoMate.size(), count + std::string(sjis::kMovesIn) + std::string(sjis::kNoMate));
      if (at > 0 && out_[at - 1] != '\n') out_.insert(at, "\n");
      if (!out_.empty() && out_.back() == '\n') out_.pop_back();  // the caller ends the line
    }
    at = i + 1;
  }
}

}  // namespace ranzo
