/*
 * Rewrites the move lines of a translated solution, taking each move's text from the resolved move
 * (exact), putting it into the standard notation, or both. BeginProblem sets up the position; each
 * Rewrite then resolves the source line, pairs its moves with the turn marks of the translation
 * and builds the new line in out_. The position, the previous square and the move counts run on
 * from line to line, so a problem's lines must come in order. Where a line cannot be resolved or
 * paired, the translation's own moves are used.
 */
#include "app/rewrite.h"

#include "app/names.h"
#include "common/sjis.h"
#include "shogi/ki2.h"
#include "shogi/notation.h"

namespace ranzo {

namespace {

bool At(std::string_view text, std::size_t i, std::string_view word) {
  return text.substr(i, word.size()) == word;
}

bool IsTurnMark(std::string_view text, std::size_t i) {
  return At(text, i, sjis::kTurnAttacker) || At(text, i, sjis::kTurnDefender);
}

// A lead byte that ends the text counts as one byte, so a loop stepping by this moves on each time
// and never passes the end. i must lie inside text.
std::size_t CharLength(std::string_view text, std::size_t i) {
  return IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// A move as the translation wrote it, in the standard notation: the square
// as a full-width digit and a kanji rank, the one-character promoted pieces
// as two.
void AppendStandard(std::string& out, std::string_view move) {
  // A move that starts with 76 gets a full-width 7 and the kanji for 6; one that does not start
  // with two digits from 1 to 9 skips this step.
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

}  // namespace

void MoveLineRewriter::BeginProblem(const Problem& problem, int number) {
  number_ = number;
  moves_ = 0;
  written_ = 0;
  previous_ = shogi::kNoSquare;
  // Without exact_ the position is not even set up, and Rewrite then resolves nothing for this
  // problem.
  known_ = exact_ && position_.Set(problem) == shogi::SetupStatus::kOk;
}

bool MoveLineRewriter::ResolveLine(std::string_view moveText, Console& console) {
  texts_.clear();
  count_ = 0;
  // The line is played on copies, stored back only once all of it has resolved, so a failure
  // halfway leaves the members at the end of the line before.
  shogi::Position pos = position_;
  shogi::Square previous = previous_;
  const shogi::SquareStyle style = standard_ ? shogi::SquareStyle::kStandard : shogi::SquareStyle::kAscii;
  int moves = moves_;
  for (std::size_t n; (n = shogi::MoveTextLength(moveText)) != 0 && count_ < std::size(ends_);
       moveText.remove_prefix(n)) {
    const std::string_view text = moveText.substr(0, n);
    ++moves;
    const shogi::Resolution r = shogi::ResolveMove(pos, text, previous);
    if (r.status != shogi::ResolveStatus::kOk) {
      std::string number;
      AppendDecimal(number, number_, 4);
      console.Put(sjis::kExactPrefix).Put(number).Put(sjis::kCheckColon).PutInt(moves);
      console.Put(sjis::kCheckMoveNumber).Put(" ").Put(text).Put(sjis::kExactUnresolved);
      // Stays false until the next BeginProblem: later lines would start from a wrong position,
      // and the message comes at most once a problem.
      known_ = false;
      return false;
    }
    // The text is made before the move is played, from the position the move starts in and the
    // square the last one went to.
    shogi::AppendKi2Move(pos, r.move, previous, style, texts_);
    ends_[count_++] = texts_.size();
    pos.Play(r.move);
    previous = r.move.to;
  }
  position_ = pos;
  previous_ = previous;
  moves_ = moves;
  return true;
}

void MoveLineRewriter::PutMove(std::string_view written, std::size_t index) {
  if (index < count_) {
    // With ends_ holding 6 and 14, move 0 is bytes 0 to 5 of texts_ and move 1 is bytes 6 to 13.
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    out_.append(texts_, begin, ends_[index] - begin);
  } else if (standard_) {
    AppendStandard(out_, written);
  } else {
    out_.append(written);
  }
}

std::string_view MoveLineRewriter::Rewrite(std::string_view moveText, std::string_view translated,
                                           Console& console) {
  count_ = 0;
  // A line that fails at its third move leaves count_ at 2; the reset keeps those two texts from
  // being used.
  if (known_ && !ResolveLine(moveText, console)) count_ = 0;

  // Count the moves the translation wrote: only a line whose moves pair up
  // one to one with the resolved ones takes their exact texts.
  std::size_t marks = 0;
  // Steps by whole characters, so that the second byte of one is not taken for the start of a
  // mark.
  for (std::size_t i = 0; i < translated.size(); i += CharLength(translated, i))
    marks += IsTurnMark(translated, i) ? 1 : 0;
  if (marks != count_) count_ = 0;

  out_.clear();
  std::size_t index = 0;
  for (std::size_t i = 0; i < translated.size();) {
    if (!IsTurnMark(translated, i)) {
      const std::size_t n = CharLength(translated, i);
      out_.append(translated.substr(i, n));
      i += n;
      continue;
    }
    ++written_;
    const bool defender = At(translated, i, sjis::kTurnDefender);
    out_.append(defender && standard_ ? sjis::kTurnDefenderStandard : translated.substr(i, 2));
    i += 2;
    std::size_t end = i;
    // A move's segment runs to the next turn mark or line end; what MoveTextLength does not claim
    // of it is copied behind the move unchanged.
    while (end < translated.size() && translated[end] != '\n' && !IsTurnMark(translated, end))
      end += CharLength(translated, end);
    const std::string_view segment = translated.substr(i, end - i);
    const std::size_t move = shogi::MoveTextLength(segment);
    PutMove(segment.substr(0, move), index++);
    out_.append(segment.substr(move));  // an ending on the move's own line
    i = end;
  }
  // Runs last, when written_ already counts this line's moves: 3 on an earlier line and 2 here
  // make an ending of 5.
  if (standard_) StandardEndings();
  // The view points into out_ and holds only until the next Rewrite.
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
    // An ending with its own digits keeps them; written_ is put in only where there are none.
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
    // Goes on behind the word just found, even if a line break was inserted before it, so the same
    // ending is not found twice.
    at = i + 1;
  }
}

}  // namespace ranzo
