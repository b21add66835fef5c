#include "app/check.h"

#include "app/names.h"
#include "common/sjis.h"
#include "shogi/movegen.h"
#include "shogi/notation.h"

namespace ranzo {

namespace {

using shogi::ResolveStatus;

bool IsTurnMark(std::string_view s) {
  const std::string_view mark = s.substr(0, 2);
  return mark == sjis::kTurnAttacker || mark == sjis::kTurnDefender || mark == sjis::kTurnDefenderStandard;
}

// The text of the next move of a KI2 line: from behind its turn mark to the
// next mark or line end. Empty when no move is left.
std::string_view NextKi2Move(std::string_view& rest) {
  std::size_t i = 0;
  while (i < rest.size() && !IsTurnMark(rest.substr(i)))
    i += IsLeadByte(static_cast<unsigned char>(rest[i])) ? 2 : 1;
  if (i >= rest.size()) {
    rest = {};
    return {};
  }
  const std::size_t start = i + 2;
  std::size_t end = start;
  while (end < rest.size() && rest[end] != '\n' && !IsTurnMark(rest.substr(end)))
    end += IsLeadByte(static_cast<unsigned char>(rest[end])) ? 2 : 1;
  end = std::min(end, rest.size());
  const std::string_view move = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return move.substr(0, shogi::MoveTextLength(move));
}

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

void PutNumber(Console& console, int number) {
  std::string text;
  AppendDecimal(text, number, 4);
  console.Put(sjis::kCheckPrefix).Put(text);
}

}  // namespace

void SolutionChecker::BeginProblem(const Problem& problem, int number) {
  number_ = number;
  moveCount_ = problem.moveCount;
  moves_ = 0;
  lines_ = false;
  fault_ = kSound;
  previous_ = shogi::kNoSquare;
  implicitMoves_.clear();
  ki2Warnings_ = 0;
  setup_ = position_.Set(problem);
  if (setup_ != shogi::SetupStatus::kOk) Fail(kBadPosition, {});
}

void SolutionChecker::Fail(Fault fault, std::string_view text) {
  fault_ = fault;
  faultMove_ = moves_;
  faultText_.assign(text);
}

void SolutionChecker::OnSolutionLine(std::string_view moveText, std::string_view translated) {
  lines_ = true;
  if (fault_ != kSound) return;  // the first fault is the one reported
  std::string_view ki2 = translated;
  for (std::size_t n; (n = shogi::MoveTextLength(moveText)) != 0; moveText.remove_prefix(n)) {
    const std::string_view text = moveText.substr(0, n);
    ++moves_;
    const shogi::Resolution r = shogi::ResolveMove(position_, text, previous_);
    if (r.status != ResolveStatus::kOk) return Fail(FaultOf(r.status), text);
    if (r.implicit != shogi::Implicit::kNo) {
      if (!implicitMoves_.empty()) implicitMoves_.append(sjis::kCheckComma);
      AppendDecimal(implicitMoves_, moves_);
    }
    // The move as the KI2 text names it, on the same position.
    // The same bytes name the same move: only rewritten text needs reading.
    const std::string_view written = NextKi2Move(ki2);
    if (written != text && !NamesMove(written, r.move)) {
      if (ki2Warnings_++ == 0) {
        ki2Move_ = moves_;
        ki2Text_.assign(written);
      }
    }
    const Side mover = position_.ToMove();
    position_.Play(r.move);
    previous_ = r.move.to;
    if (mover == kAttacker && !position_.InCheck(kDefender)) return Fail(kNotCheck, text);
  }
}

bool SolutionChecker::NamesMove(std::string_view written, const shogi::Move& move) const {
  const shogi::Resolution back = shogi::ResolveMove(position_, written, previous_);
  return back.status == ResolveStatus::kOk && back.move == move;
}

void SolutionChecker::EndProblem(Console& console) {
  if (!lines_) return;
  if (fault_ == kSound && !shogi::IsCheckmate(position_)) Fail(kNotMate, {});
  if (fault_ == kSound && moves_ != moveCount_) Fail(kLength, {});
  ++counts_[fault_];
  if (ki2Warnings_ > 0) ++ki2Problems_;

  PutNumber(console, number_);
  switch (fault_) {
    case kSound:
      console.Put(sjis::kCheckSound).PutInt(moves_).Put(sjis::kCheckMovesMate);
      break;
    case kNotMate:
      console.Put(sjis::kCheckColon).PutInt(moves_).Put(sjis::kCheckNotMate);
      break;
    case kLength:
      console.Put(sjis::kCheckColon)
          .PutInt(moves_)
          .Put(sjis::kCheckLengthA)
          .PutInt(moveCount_)
          .Put(sjis::kCheckLengthB);
      break;
    case kBadPosition: {
      static constexpr std::string_view kWhy[] = {{},
                                                  sjis::kSetupExtraKing,
                                                  sjis::kSetupCellWithoutPiece,
                                                  sjis::kSetupNegativeHand,
                                                  sjis::kSetupDefenderInCheck};
      console.Put(sjis::kCheckBadPosition).Put(kWhy[static_cast<int>(setup_)]);
      break;
    }
    default: {
      static constexpr std::string_view kWhat[] = {
          {}, sjis::kCheckNoMove, sjis::kCheckAmbiguous, sjis::kCheckUnreadable, sjis::kCheckNotCheck};
      console.Put(sjis::kCheckColon)
          .PutInt(faultMove_)
          .Put(sjis::kCheckMoveNumber)
          .Put(" ")
          .Put(faultText_)
          .Put(kWhat[fault_]);
    }
  }
  if (!implicitMoves_.empty())
    console.Put(sjis::kCheckImplicit).Put(implicitMoves_).Put(sjis::kCheckMoveNumber).Put(sjis::kCheckClose);
  if (ki2Warnings_ > 0)
    console.Put(sjis::kCheckKi2Differs)
        .PutInt(ki2Move_)
        .Put(sjis::kCheckMoveNumber)
        .Put(" ")
        .Put(ki2Text_)
        .Put(sjis::kCheckClose);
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
                                                 sjis::kCheckSummaryBadPosition};
  for (int f = kNoMove; f < kFaultKinds; ++f) console.Put(kLabels[f]).PutInt(counts_[f]);
  console.Put(sjis::kCheckSummaryKi2).PutInt(ki2Problems_).Put("\n");
}

}  // namespace ranzo
