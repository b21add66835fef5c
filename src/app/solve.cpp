/*
 * Judges one problem at a time with two solvers and prints the outcome as a single console line,
 * built up piece by piece. SolveJob::Set copies what the search needs from the problem and its
 * replay; ProblemJudge::Judge runs the search, words the verdict and compares it with the record.
 * The SolveResult it returns goes into SolveSummary, whose counters are indexed by the result's
 * kind. The solvers live as long as the judge, so one judge serves many jobs in turn.
 */
#include "app/solve.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "mate/verdict.h"
#include "notation/line.h"

namespace ranzo {

using shogi::Move;
using shogi::Position;

// Takes the replay's start position, not the one after its moves, because given is played from
// there. A negative lineMoveCount means that the lines have just the moves passed in; with 3
// resolved moves out of 5 the caller passes 5, and the judge can tell that the given line is cut
// short.
void SolveJob::Set(const Problem& problem, const Replay& replay, int problemNumber,
                   const std::vector<shogi::Move>& moves, int lineMoveCount) {
  active = true;
  number = problemNumber;
  position = replay.Start();
  setup = replay.Setup();
  given = moves;
  lineMoves = lineMoveCount < 0 ? static_cast<int>(moves.size()) : lineMoveCount;
  completeness = problem.completeness;
  moveCount = problem.moveCount;
}

namespace {

// The part of the table for the search that counts every interposition.
constexpr std::size_t kPlainShare = 4;

// "▲24飛": the move's turn mark and KI2 text, written on the line's position.
void PutMove(Console& console, notation::LineWriter& line, const Move& m, bool standard) {
  const notation::SquareStyle style =
      standard ? notation::SquareStyle::kStandard : notation::SquareStyle::kAscii;
  const notation::LineMove written = line.Write(m);
  std::string text(notation::TurnMark(written.side, style));
  written.AppendKi2(text, style);
  console.Put(text);
}

// "5手目 ▲24飛": the move at ply of line.
void PutMoveAt(Console& console, const Position& start, const std::vector<Move>& line, int ply, const Move& m,
               bool standard) {
  // Plays the ply moves before m, so that m is written on the position it is made in. ply counts
  // from 0 and the printed number from 1: ply 4 is printed as 5.
  notation::LineWriter text(start);
  for (int i = 0; i < ply; ++i) text.Play(line[static_cast<std::size_t>(i)]);
  console.PutInt(ply + 1).Put(sjis::kCheckMoveNumber).Put(" ");
  PutMove(console, text, m, standard);
}

void PutHand(Console& console, mate::Hand hand) {
  bool first = true;
  // Runs from the rook down to the pawn, so the pieces are listed in falling order; kinds with
  // none in hand are left out.
  for (int k = shogi::kRook; k >= shogi::kPawn; --k) {
    if (hand.Count(k) == 0) continue;
    if (!first) console.Put(" ");
    console.Put(sjis::kPieceNames[k]).PutInt(hand.Count(k));
    first = false;
  }
}

}  // namespace

// Splits hashBytes between the two solvers so that together they stay within it: of the default
// 256 MiB plain_ gets a quarter, 64 MiB, and solver_ the remaining 192 MiB.
ProblemJudge::ProblemJudge(const SolveSettings& settings)
    : settings_(settings),
      solver_(std::make_unique<mate::Solver>(settings.hashBytes - settings.hashBytes / kPlainShare)),
      plain_(std::make_unique<mate::Solver>(settings.hashBytes / kPlainShare)) {
  plain_->CountFutileDrops(false);
  solver_->IsolateProblems(true);
  plain_->IsolateProblems(true);
}
ProblemJudge::~ProblemJudge() = default;

SolveResult ProblemJudge::Judge(const SolveJob& job, Console& console) {
  SolveResult result;
  console.Put(sjis::kSolvePrefix);
  std::string number;
  AppendDecimal(number, job.number, 4);
  console.Put(number);
  // With the attacker's king on the board (双玉) the rules engine keeps it
  // out of check: a check of it is answered by a move that checks too.
  if (job.setup != SetupStatus::kOk) {
    // A position that could not be set up is never searched: the reason ends the line, and differs
    // stays false.
    console.Put(sjis::kSolveBadPosition).Put(SetupReason(job.setup)).Put("\n");
    result.kind = kSolveBadPosition;
    return result;
  }
  mate::Limits limits;
  limits.nodes = settings_.nodes;
  solver_->SetLimits(limits);
  const mate::Verdict v =
      mate::Judge(*solver_, plain_.get(), job.position, job.given, job.moveCount, job.lineMoves);
  const mate::Solution& s = v.solution;
  const bool standard = settings_.standard;
  console.Put(sjis::kCheckColon);
  // Length and moves are printed only for a proven mate whose solution is exact; the comparisons
  // with the record's length and the given moves further down depend on it too.
  const bool mate = s.outcome == mate::Outcome::kProven && s.exact;
  if (mate) console.PutInt(s.length).Put(sjis::kMateSuffix).Put(sjis::kWideSpace);
  if (v.code == mate::Code::kUndecided) {
    console.Put(sjis::kSolveUndecided);
  } else {
    // The verdict's code doubles as the completeness digit, so code 2 is named by "2". An
    // undecided verdict does not get here and keeps the default kind, kSolveUndecided.
    result.kind = static_cast<int>(v.code);
    console.Put(CompletenessName(static_cast<char>('0' + result.kind)));
    // v.ply counts along the line the verdict speaks of, so the moves before it must come from
    // that same line, the given one or the solver's.
    const std::vector<Move>& on = v.onGiven ? job.given : s.line;
    if (v.code == mate::Code::kPiecesLeft) {
      console.Put(sjis::kCheckOpen);
      PutHand(console, v.left);
      console.Put(sjis::kSolveLeft).Put(sjis::kCheckClose);
    } else if (!v.sideLine.empty()) {
      // "（変化別詰：2手目 ▽12玉、5手目 ▲22金でも詰む）": the defence where the
      // side line leaves the main line, and the second mate in it.
      const std::size_t leaves =
          std::mismatch(v.sideLine.begin(), v.sideLine.end(), s.line.begin(), s.line.end()).first -
          v.sideLine.begin();
      // leaves is the index of the first move in which the two lines differ: for a side line A B C
      // against a main line A D E it is 1, printed as move 2.
      console.Put(sjis::kCheckOpen).Put(sjis::kSolveSideLine);
      PutMoveAt(console, job.position, v.sideLine, static_cast<int>(leaves), v.sideLine[leaves], standard);
      console.Put(sjis::kCheckComma);
      PutMoveAt(console, job.position, v.sideLine, v.ply, v.move, standard);
      console.Put(sjis::kSolveAlsoMates).Put(sjis::kCheckClose);
    } else if (v.ply >= 0) {
      console.Put(sjis::kCheckOpen);
      PutMoveAt(console, job.position, on, v.ply, v.move, standard);
      const bool escapes = v.code == mate::Code::kNoMate || v.code == mate::Code::kNoMateAndDual;
      console.Put(escapes                             ? sjis::kSolveEscapes
                  : v.code == mate::Code::kLongerSide ? sjis::kSolveLonger
                  : v.early                           ? sjis::kSolveEarly
                                                      : sjis::kSolveAlsoMates);
      console.Put(sjis::kCheckClose);
    } else if (v.code == mate::Code::kDual && v.early) {
      console.Put(sjis::kCheckOpen).Put(sjis::kSolveShorter).Put(sjis::kCheckClose);
    } else if (v.code == mate::Code::kLongerSide) {
      console.Put(sjis::kCheckOpen).Put(sjis::kSolveLongerThanRecord).Put(sjis::kCheckClose);
    }
  }
  if (mate) {
    console.Put(sjis::kWideSpace);
    // One writer serves the whole line, as each move's text depends on the position the moves
    // before it have led to.
    notation::LineWriter text(job.position);
    for (std::size_t i = 0; i < s.line.size(); ++i) {
      if (i > 0) console.Put(" ");
      PutMove(console, text, s.line[i], standard);
    }
  }
  // "　手順前後：1手目 ▲23銀、3手目 ▲12金": the alternative and the move
  // after which its line is the main line's again.
  if (mate && v.swap.ply >= 0) {
    // Builds the line up to the swap, then the alternative and its answer. With swap.ply 0 that
    // makes two moves, so the move after them has index 2 and is printed as number 3.
    std::vector<Move> swapped(s.line.begin(), s.line.begin() + v.swap.ply);
    swapped.push_back(v.swap.alternative);
    swapped.push_back(v.swap.answer);
    console.Put(sjis::kSolveSwap);
    PutMoveAt(console, job.position, swapped, v.swap.ply, v.swap.alternative, standard);
    console.Put(sjis::kCheckComma);
    PutMoveAt(console, job.position, swapped, v.swap.ply + 2, v.swap.then, standard);
  }
  // Where the record says otherwise.
  const bool recorded = job.completeness >= '0' && job.completeness <= '5';
  // Only a judged problem, kind 0 to 5, can contradict the record; undecided ones and bad
  // positions are not compared. A record of "0" against kind 2 is a difference.
  if (recorded && result.kind < kSolveUndecided && job.completeness - '0' != result.kind) {
    console.Put(sjis::kSolveRecord).Put(CompletenessName(job.completeness));
    result.differs = true;
  }
  // A recorded length of 0 or less is not compared.
  if (mate && job.moveCount > 0 && job.moveCount != s.length) {
    console.Put(sjis::kSolveRecordLength).PutInt(job.moveCount).Put(sjis::kMovesUnit);
    result.differs = true;
  }
  // departs is an index from 0, negative when there is nothing to report; 2 is printed as 3.
  if (mate && v.departs >= 0) {
    console.Put(sjis::kSolveDepartsA).PutInt(v.departs + 1).Put(sjis::kSolveDepartsB);
    result.differs = true;
  }
  // The plain length is extra information and leaves differs alone. -2 has a text of its own, and
  // other negative values print nothing.
  if (v.plainLength >= 0) console.Put(sjis::kSolvePlain).PutInt(v.plainLength).Put(sjis::kMovesUnit);
  if (v.plainLength == -2) console.Put(sjis::kSolvePlainUnknown);
  console.Put("\n");
  return result;
}

void SolveSummary::Add(const SolveResult& result) {
  ++counts_[result.kind];
  if (result.differs) ++differs_;
}

void SolveSummary::Print(Console& console) const {
  console.Put(sjis::kSolveSummary);
  for (int k = 0; k < 6; ++k)
    console.Put(CompletenessName(static_cast<char>('0' + k)))
        .Put(" ")
        .PutInt(counts_[k])
        .Put(sjis::kCheckComma);
  console.Put(sjis::kSolveSummaryUndecided).PutInt(counts_[kSolveUndecided]).Put(sjis::kCheckComma);
  console.Put(sjis::kSolveSummaryBadPosition).PutInt(counts_[kSolveBadPosition]).Put(sjis::kCheckComma);
  console.Put(sjis::kSolveSummaryDiffers).PutInt(differs_).Put("\n");
}

// Starts at 1 because kind 0 is the only one that passes: undecided problems and bad positions
// count here too, while a mere difference from the record does not.
bool SolveSummary::FoundFaults() const {
  for (int k = 1; k < kSolveKinds; ++k)
    if (counts_[k] > 0) return true;
  return false;
}

}  // namespace ranzo
