#include "judge/check.h"

#include <climits>

#include "common/chars.h"
#include "common/sjis.h"
#include "notation/notation.h"
#include "shogi/movegen.h"

namespace ranzo {

namespace {

using notation::ResolveStatus;

SolutionChecker::Fault FaultOf(ResolveStatus status) {
  switch (status) {
    case ResolveStatus::kNoMove:
      return SolutionChecker::kNoMove;
    case ResolveStatus::kAmbiguous:
      return SolutionChecker::kAmbiguous;
    default:
      return SolutionChecker::kUnreadable;
  }
}

// The digit 0 to 9 at text[i], ASCII or full-width, with its length; -1 for none.
int DigitAt(std::string_view text, std::size_t i, std::size_t& length) {
  if (i < text.size() && text[i] >= '0' && text[i] <= '9') return length = 1, text[i] - '0';
  for (int d = 0; d <= 9; ++d)
    if (At(text, i, sjis::kWideDigits[d])) return length = sjis::kWideDigits[d].size(), d;
  return -1;
}

// A count in kanji (三, 十七, 二十一, 百五): its value and the end of it, or -1.
long long KanjiCountAt(std::string_view text, std::size_t& i) {
  long long value = 0, digit = 0;
  bool any = false;
  for (;; any = true) {
    int d = 1;
    while (d <= 9 && !At(text, i, sjis::kKanjiNumerals[d])) ++d;
    if (d <= 9) {
      digit = d;
    } else if (At(text, i, sjis::kKanjiNumerals[10]) || At(text, i, sjis::kHundred)) {
      value += (digit == 0 ? 1 : digit) * (At(text, i, sjis::kHundred) ? 100 : 10);
      digit = 0;
    } else {
      break;
    }
    i += 2;
  }
  return any ? value + digit : -1;
}

// The count of a closing "まで5手…" at i (also "まで、5手", "まで５手", "まで五手"),
// or -1; a count beyond INT_MAX reads as INT_MAX.
int ClosingCountAt(std::string_view text, std::size_t i) {
  if (!At(text, i, sjis::kUntil)) return -1;
  i += sjis::kUntil.size();
  if (At(text, i, sjis::kCheckComma)) i += sjis::kCheckComma.size();
  long long count = 0;
  const std::size_t start = i;
  for (std::size_t n = 0; DigitAt(text, i, n) >= 0; i += n)
    count = count > INT_MAX ? count : count * 10 + DigitAt(text, i, n);
  if (i == start) count = KanjiCountAt(text, i);
  if (count < 0 || !At(text, i, sjis::kMovesUnit)) return -1;
  return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

// A field of the header holding a line break: the file's header then has
// lines the record does not, which readers take as hand lines, moves or a
// side to move.
bool HoldsLineBreak(std::string_view field) {
  return field.find('\n') != std::string_view::npos || field.find('\r') != std::string_view::npos;
}

bool HeaderHoldsLineBreak(const Problem& p) {
  for (const char* field : {p.author, p.magazine, p.page, p.date, p.remarks, p.title, p.source})
    if (HoldsLineBreak(field)) return true;
  return HoldsLineBreak(p.numberText);
}

bool IsBlank(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i))
    if (text[i] != ' ' && !At(text, i, sjis::kWideSpace)) return false;
  return true;
}

// A move text as the console shows it: a control byte (ESC, BEL, …) as "?",
// so that the file's bytes cannot drive the terminal. No byte of a two-byte
// Shift_JIS character is one.
void PutShown(Console& console, std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  console.Put(shown);
}

void PutNumber(Console& console, int number) {
  std::string text;
  AppendDecimal(text, number, 4);
  console.Put(sjis::kCheckPrefix).Put(text);
}

}  // namespace

void SolutionChecker::BeginProblem(const Problem& problem, int number, const Replay& replay) {
  number_ = number;
  moveCount_ = problem.moveCount;
  moves_ = 0;
  lineMoves_ = 0;
  played_.clear();
  closingCount_ = -1;
  lines_ = false;
  diverged_ = false;
  fault_ = kSound;
  previous_ = shogi::kNoSquare;
  implicitMoves_.clear();
  ki2Move_ = 0;
  position_ = replay.Start();
  setup_ = replay.Setup();
  headerBroken_ = HeaderHoldsLineBreak(problem);
  if (setup_ != SetupStatus::kOk || headerBroken_) Fail(kBadPosition, {});
}

void SolutionChecker::Fail(Fault fault, std::string_view text) {
  fault_ = fault;
  faultMove_ = moves_;
  faultText_.assign(text);
}

void SolutionChecker::Diverge(std::string_view text) {
  diverged_ = true;
  ki2Move_ = text.empty() ? moves_ + 1 : moves_;
  ki2Text_.assign(text);
}

void SolutionChecker::OnFileLine(std::string_view written, const Replay& replay) {
  lines_ = true;
  const std::vector<ReplayMove>& source = replay.Line();
  std::size_t index = 0;
  for (std::size_t i = 0; i < written.size();) {
    if (!notation::IsTurnMark(written, i)) {
      const std::size_t end = notation::MoveSegmentEnd(written, i);
      if (end == i) {  // a line end
        ++i;
        continue;
      }
      const std::string_view span = written.substr(i, end - i);
      // Readers take a line for moves only where a turn mark begins it.
      if (fault_ == kSound && end < written.size() && written[end] != '\n' && !IsBlank(span)) {
        Fail(kUnreadable, span);
        faultMove_ = moves_ + 1;
      }
      ReadUnmarked(span);
      i = end;
      continue;
    }
    i += sjis::kTurnAttacker.size();
    ++lineMoves_;
    std::string_view text = written.substr(i, notation::MoveSegmentEnd(written, i) - i);
    text = text.substr(0, notation::TextBeforeEnding(text));
    if (fault_ == kSound) ReadMove(text, index < source.size() ? &source[index] : nullptr);
    ++index;
    i += text.size();
  }
  // The source has moves the file does not.
  if (fault_ == kSound && !diverged_ && index < source.size()) Diverge({});
}

// Text that no turn mark begins: an ending, with the closing line's count,
// or before it a move (a square the translation did not take for one) that
// readers may take as a move and the check cannot pair.
void SolutionChecker::ReadUnmarked(std::string_view text) {
  const std::size_t before = notation::TextBeforeEnding(text);
  for (std::size_t p = 0; p < before && fault_ == kSound; p += CharLength(text, p))
    if (notation::StartsMove(text.substr(p))) {
      Fail(kUnreadable, text.substr(p, before - p));
      faultMove_ = moves_ + 1;
    }
  for (std::size_t p = before; p < text.size(); p += CharLength(text, p))
    if (const int count = ClosingCountAt(text, p); count >= 0) closingCount_ = count;
}

// A move as a KI2 reader takes it, played on the file's own position.
void SolutionChecker::ReadMove(std::string_view text, const ReplayMove* source) {
  ++moves_;
  const notation::Resolution r = notation::ResolveMove(position_, text, previous_, notation::Notation::kKi2);
  if (!diverged_) {
    const bool resolved = source != nullptr && source->Resolved();
    if (resolved && source->resolution.implicit != notation::Implicit::kNo) {
      if (!implicitMoves_.empty()) implicitMoves_.append(sjis::kCheckComma);
      AppendDecimal(implicitMoves_, moves_);
    }
    // Where the source names no move either, the file only inherits its fault.
    const bool read = r.status == ResolveStatus::kOk;
    if (resolved ? !read || !(r.move == source->resolution.move) : read) Diverge(text);
  }
  if (r.status != ResolveStatus::kOk) return Fail(FaultOf(r.status), text);
  const shogi::Side mover = position_.ToMove();
  played_.push_back(r.move);
  position_.Play(r.move);
  previous_ = r.move.to;
  if (mover == shogi::kAttacker && !position_.InCheck(shogi::kDefender)) Fail(kNotCheck, text);
}

int SolutionChecker::LineMoves() const {
  if (setup_ != SetupStatus::kOk || headerBroken_) return 0;
  // An unmarked move that readers may take for one is a move of the line.
  return fault_ == kUnreadable && faultMove_ > lineMoves_ ? faultMove_ : lineMoves_;
}

std::optional<CheckVerdict> SolutionChecker::EndProblem() {
  if (!lines_) return std::nullopt;
  if (fault_ == kSound && !shogi::IsCheckmate(position_)) Fail(kNotMate, {});
  if (fault_ == kSound && moves_ != moveCount_) Fail(kLength, {});
  if (fault_ == kSound && closingCount_ >= 0 && closingCount_ != moves_) Fail(kClosingCount, {});
  ++counts_[fault_];
  if (ki2Move_ > 0) ++ki2Problems_;
  if (fault_ != kSound || ki2Move_ > 0) unsound_.push_back(number_);

  CheckVerdict verdict;
  verdict.number = number_;
  verdict.fault = fault_;
  verdict.moves = moves_;
  verdict.moveCount = moveCount_;
  verdict.closingCount = closingCount_;
  verdict.faultMove = faultMove_;
  verdict.faultText = faultText_;
  verdict.setup = setup_;
  verdict.implicitMoves = implicitMoves_;
  verdict.ki2Move = ki2Move_;
  verdict.ki2Text = ki2Text_;
  return verdict;
}

void PutCheckText(Console& console, const CheckVerdict& v) {
  switch (v.fault) {
    case CheckVerdict::kSound:
      console.Put(sjis::kCheckSound).PutInt(v.moves).Put(sjis::kCheckMovesMate);
      break;
    case CheckVerdict::kNotMate:
      console.PutInt(v.moves).Put(sjis::kCheckNotMate);
      break;
    case CheckVerdict::kLength:
      console.PutInt(v.moves).Put(sjis::kCheckLengthA).PutInt(v.moveCount).Put(sjis::kCheckLengthB);
      break;
    case CheckVerdict::kClosingCount:
      console.PutInt(v.moves).Put(sjis::kCheckClosingA).PutInt(v.closingCount).Put(sjis::kCheckLengthB);
      break;
    case CheckVerdict::kBadPosition: {
      console.Put(sjis::kCheckBadPosition)
          .Put(v.setup == SetupStatus::kOk ? sjis::kSetupLineBreak : SetupReason(v.setup));
      break;
    }
    default: {
      static constexpr std::string_view kWhat[] = {
          {}, sjis::kCheckNoMove, sjis::kCheckAmbiguous, sjis::kCheckUnreadable, sjis::kCheckNotCheck};
      console.PutInt(v.faultMove).Put(sjis::kCheckMoveNumber).Put(" ");
      PutShown(console, v.faultText);
      console.Put(kWhat[v.fault]);
    }
  }
  if (!v.implicitMoves.empty())
    console.Put(sjis::kCheckImplicit).Put(v.implicitMoves).Put(sjis::kCheckMoveNumber).Put(sjis::kCheckClose);
  if (v.ki2Move > 0) {
    console.Put(sjis::kCheckKi2Differs).PutInt(v.ki2Move).Put(sjis::kCheckMoveNumber);
    if (!v.ki2Text.empty()) PutShown(console.Put(" "), v.ki2Text);
    console.Put(sjis::kCheckClose);
  }
}

void PrintCheckLine(Console& console, const CheckVerdict& verdict) {
  PutNumber(console, verdict.number);
  PutCheckText(console.Put(sjis::kCheckColon), verdict);
  console.Put("\n");
}

void SolutionChecker::PrintSummary(Console& console) const {
  console.Put(sjis::kCheckSummary).PutInt(counts_[kSound]).Put(sjis::kCheckProblems);
  static constexpr std::string_view kLabels[] = {{},
                                                 sjis::kCheckSummaryNoMove,
                                                 sjis::kCheckSummaryAmbiguous,
                                                 sjis::kCheckSummaryUnreadable,
                                                 sjis::kCheckSummaryNotCheck,
                                                 sjis::kCheckSummaryNotMate,
                                                 sjis::kCheckSummaryLength,
                                                 sjis::kCheckSummaryClosingCount,
                                                 sjis::kCheckSummaryBadPosition};
  for (int f = kNoMove; f < kFaultKinds; ++f) console.Put(kLabels[f]).PutInt(counts_[f]);
  console.Put(sjis::kCheckSummaryKi2).PutInt(ki2Problems_).Put("\n");
}

void PrintProblemNumbers(Console& console, std::string_view label, const std::vector<int>& numbers) {
  constexpr std::size_t kShown = 20;
  if (numbers.empty()) return;
  std::string line(label);
  for (std::size_t i = 0; i < numbers.size() && i < kShown; ++i) {
    if (i > 0) line.push_back(' ');
    AppendDecimal(line, numbers[i], 4);
  }
  if (numbers.size() > kShown) {
    line.append(sjis::kMoreProblems);
    AppendDecimal(line, static_cast<long long>(numbers.size() - kShown));
    line.append(sjis::kMoreProblemsEnd);
  }
  line.push_back('\n');
  console.Put(line);
}

bool SolutionChecker::FoundFaults() const {
  for (int f = kNoMove; f < kFaultKinds; ++f)
    if (counts_[f] > 0) return true;
  return ki2Problems_ > 0;
}

}  // namespace ranzo
