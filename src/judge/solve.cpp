/*
 * Takes a problem from a snapshot of its position and moves through the mate search to console
 * text and run totals. SolveJob::Set copies what it needs out of the replay, ProblemJudge::Judge
 * wraps that job and the search result in a SolveVerdict, and the printing and counting code reads
 * nothing but that verdict. SolveRun holds one judge for each thread, so MakeJudges has to succeed
 * before its Judge is called. The summary and the list of unsound numbers are shared and take no
 * lock.
 */
#include "judge/solve.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "judge/check.h"
#include "mate/verdict.h"
#include "notation/line.h"

namespace ranzo {

using shogi::Move;
using shogi::Position;

void SolveJob::Set(const Problem& problem, const Replay& replay, int problemNumber,
                   const std::vector<shogi::Move>& moves, int lineMoveCount) {
  active = true;
  number = problemNumber;
  position = replay.Start();
  setup = replay.Setup();
  given = moves;
  // A negative count means the caller gave none, and the resolved moves then stand for the whole
  // line. With 3 moves resolved out of 5, passing 5 keeps lineMoves at 5 beside a given of 3;
  // leaving it out yields 3.
  lineMoves = lineMoveCount < 0 ? static_cast<int>(moves.size()) : lineMoveCount;
  completeness = problem.completeness;
  moveCount = problem.moveCount;
}

namespace {

// "▲24飛": the move's turn mark and KI2 text, written on the line's position.
void PutMove(Console& console, notation::LineWriter& line, const Move& m, notation::SquareStyle style) {
  // PutSolveText prints a whole line through one writer without calling Play between moves, so it
  // counts on Write to advance the position.
  const notation::LineMove written = line.Write(m);
  std::string text(notation::TurnMark(written.side, style));
  written.AppendKi2(text, style);
  console.Put(text);
}

// "5手目 ▲24飛": the move at ply of line.
void PutMoveAt(Console& console, const Position& start, const std::vector<Move>& line, int ply, const Move& m,
               notation::SquareStyle style) {
  // KI2 text depends on the position, so the moves before ply are replayed first. ply counts from
  // 0: ply 4 plays line[0] to line[3] and prints move number 5. line must hold at least ply moves,
  // while m may differ from line[ply].
  notation::LineWriter text(start);
  for (int i = 0; i < ply; ++i) text.Play(line[static_cast<std::size_t>(i)]);
  console.PutInt(ply + 1).Put(sjis::kCheckMoveNumber).Put(" ");
  PutMove(console, text, m, style);
}

void PutHand(Console& console, mate::Hand hand) {
  bool first = true;
  // Runs from the rook down to the pawn. Kinds not held are skipped, so the separator hangs on
  // first and not on k.
  for (int k = shogi::kRook; k >= shogi::kPawn; --k) {
    if (hand.Count(k) == 0) continue;
    if (!first) console.Put(" ");
    console.Put(sjis::kPieceNames[k]).PutInt(hand.Count(k));
    first = false;
  }
}

}  // namespace

ProblemJudge::ProblemJudge(const SolveSettings& settings)
    : settings_(settings),
      judge_({.hashBytes = settings.hashBytes, .plainLength = true, .isolateProblems = true}) {}
ProblemJudge::~ProblemJudge() = default;

SolveVerdict ProblemJudge::Judge(const SolveJob& job) {
  SolveVerdict verdict;
  // Copied before the setup test, so that a problem left unsolved still carries its number and
  // setup status for printing.
  verdict.problem = job;
  // With the attacker's king on the board (双玉) the rules engine keeps it
  // out of check: a check of it is answered by a move that checks too.
  if (job.setup != SetupStatus::kOk) return verdict;
  mate::Limits limits;
  limits.nodes = settings_.nodes;
  judge_.SetLimits(limits);
  verdict.search = judge_.Decide(job.position, job.given, job.moveCount, job.lineMoves);
  return verdict;
}

// Kind() casts the solver's code straight to SolveKind. A value inserted ahead of these on one
// side alone shifts them and stops the build.
static_assert(static_cast<int>(SolveKind::kPiecesLeft) == static_cast<int>(mate::Code::kPiecesLeft) &&
              static_cast<int>(SolveKind::kUndecided) == static_cast<int>(mate::Code::kUndecided));

SolveKind SolveVerdict::Kind() const {
  if (!search) return SolveKind::kBadPosition;
  return static_cast<SolveKind>(search->code);
}

bool SolveVerdict::Mates() const {
  // A proven mate that is not exact does not count, because callers print solution.length and
  // compare it with the record.
  return search && search->solution.outcome == mate::Outcome::kProven && search->solution.exact;
}

bool SolveVerdict::Differs() const {
  const SolveKind kind = Kind();
  const bool recorded = problem.completeness >= '0' && problem.completeness <= '5';
  // Undecided and unplayable problems sit at or above kUndecided and contradict no record. A
  // recorded '1' against kSound (0) differs; a code outside '0' to '5' is not compared.
  if (recorded && kind < SolveKind::kUndecided && problem.completeness - '0' != static_cast<int>(kind))
    return true;
  if (!Mates()) return false;
  return (problem.moveCount > 0 && problem.moveCount != search->solution.length) ||
         search->departs.has_value();
}

void PutSolveText(Console& console, const SolveVerdict& verdict, notation::SquareStyle style) {
  const SolveJob& job = verdict.problem;
  if (!verdict.search) {
    // Drops the colon's length from the front of the text, since PrintSolveLine has already put a
    // colon.
    console.Put(sjis::kSolveBadPosition.substr(sjis::kCheckColon.size())).Put(SetupReason(job.setup));
    return;
  }
  const mate::Verdict& v = *verdict.search;
  const mate::Solution& s = v.solution;
  const bool mate = verdict.Mates();
  if (mate) console.PutInt(s.length).Put(sjis::kMateSuffix).Put(sjis::kWideSpace);
  if (v.code == mate::Code::kUndecided) {
    console.Put(sjis::kSolveUndecided);
  } else {
    console.Put(CompletenessName(static_cast<char>('0' + static_cast<int>(v.code))));
    // v.ply indexes the line the verdict speaks of, so the move must be replayed on that same line
    // or its number and text would be wrong.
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
      // The mismatch index counts from 0: side line A B C against main line A D E gives leaves =
      // 1, printed as move 2.
      console.Put(sjis::kCheckOpen).Put(sjis::kSolveSideLine);
      PutMoveAt(console, job.position, v.sideLine, static_cast<int>(leaves), v.sideLine[leaves], style);
      console.Put(sjis::kCheckComma);
      PutMoveAt(console, job.position, v.sideLine, *v.ply, v.move, style);
      console.Put(sjis::kSolveAlsoMates).Put(sjis::kCheckClose);
    } else if (v.ply) {
      console.Put(sjis::kCheckOpen);
      PutMoveAt(console, job.position, on, *v.ply, v.move, style);
      const bool escapes = v.code == mate::Code::kNoMate || v.code == mate::Code::kNoMateAndDual;
      // The order decides the wording: early is consulted only after the no-mate and longer-side
      // codes, so a dual reads kSolveEarly with it and kSolveAlsoMates without.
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
    notation::LineWriter text(job.position);
    for (std::size_t i = 0; i < s.line.size(); ++i) {
      if (i > 0) console.Put(" ");
      PutMove(console, text, s.line[i], style);
    }
  }
  // "　手順前後：1手目 ▲23銀、3手目 ▲12金": the alternative and the move
  // after which its line is the main line's again.
  if (mate && v.swap.ply) {
    const int ply = *v.swap.ply;
    // PutMoveAt replays this line, so it needs the alternative and its answer before the later
    // move. With ply 0 it holds just those two, and the moves print as numbers 1 and 3.
    std::vector<Move> swapped(s.line.begin(), s.line.begin() + ply);
    swapped.push_back(v.swap.alternative);
    swapped.push_back(v.swap.answer);
    console.Put(sjis::kSolveSwap);
    PutMoveAt(console, job.position, swapped, ply, v.swap.alternative, style);
    console.Put(sjis::kCheckComma);
    PutMoveAt(console, job.position, swapped, ply + 2, v.swap.then, style);
  }
  // Where the record says otherwise.
  const bool recorded = job.completeness >= '0' && job.completeness <= '5';
  if (recorded && v.code != mate::Code::kUndecided && job.completeness - '0' != static_cast<int>(v.code))
    console.Put(sjis::kSolveRecord).Put(CompletenessName(job.completeness));
  if (mate && job.moveCount > 0 && job.moveCount != s.length)
    console.Put(sjis::kSolveRecordLength).PutInt(job.moveCount).Put(sjis::kMovesUnit);
  // departs counts from 0, hence the 1 added for display.
  if (mate && v.departs) console.Put(sjis::kSolveDepartsA).PutInt(*v.departs + 1).Put(sjis::kSolveDepartsB);
  if (v.plain.status == mate::PlainLength::Status::kDiffers)
    console.Put(sjis::kSolvePlain).PutInt(v.plain.length).Put(sjis::kMovesUnit);
  if (v.plain.status == mate::PlainLength::Status::kUndecided) console.Put(sjis::kSolvePlainUnknown);
}

void PrintSolveLine(Console& console, const SolveVerdict& verdict, notation::SquareStyle style) {
  std::string number;
  AppendDecimal(number, verdict.problem.number, 4);
  console.Put(sjis::kSolvePrefix).Put(number).Put(sjis::kCheckColon);
  PutSolveText(console, verdict, style);
  console.Put("\n");
}

void SolveSummary::Add(const SolveVerdict& verdict) {
  ++counts_[static_cast<int>(verdict.Kind())];
  // Counted beside the kinds, not as one of them: a sound problem whose recorded length is wrong
  // raises both kSound and differs_.
  if (verdict.Differs()) ++differs_;
}

void SolveSummary::Print(Console& console) const {
  console.Put(sjis::kSolveSummary);
  // The first six kinds double as completeness digits and take their names from there; the last
  // two have labels of their own.
  for (int k = 0; k < 6; ++k)
    console.Put(CompletenessName(static_cast<char>('0' + k)))
        .Put(" ")
        .PutInt(counts_[k])
        .Put(sjis::kCheckComma);
  console.Put(sjis::kSolveSummaryUndecided)
      .PutInt(counts_[static_cast<int>(SolveKind::kUndecided)])
      .Put(sjis::kCheckComma);
  console.Put(sjis::kSolveSummaryBadPosition)
      .PutInt(counts_[static_cast<int>(SolveKind::kBadPosition)])
      .Put(sjis::kCheckComma);
  console.Put(sjis::kSolveSummaryDiffers).PutInt(differs_).Put("\n");
}

bool SolveSummary::FoundFaults() const {
  // Starts past kSound, so undecided and unplayable problems count as faults. A mere disagreement
  // with the record does not.
  for (int k = 1; k < kSolveKinds; ++k)
    if (counts_[k] > 0) return true;
  return false;
}

int SolveRun::MakeJudges(const SolveSettings& settings, int threads) {
  for (int j = 0; j < threads; ++j) {
    try {
      judges_.push_back(std::make_unique<ProblemJudge>(settings));
    } catch (const std::bad_alloc&) {
      // All or nothing: if the fourth of 8 judges cannot be had, the three built are freed and 3
      // is returned. The caller must compare the result with threads before using a judge.
      judges_.clear();
      return j;
    }
  }
  return threads;
}

void SolveRun::Add(const SolveVerdict& verdict) {
  summary_.Add(verdict);
  // Numbers are kept in the order of the calls, which is the order the summary lists them in.
  if (!verdict.Sound()) unsolved_.push_back(verdict.problem.number);
}

void SolveRun::PrintSummary(Console& console) const {
  summary_.Print(console);
  PrintProblemNumbers(console, sjis::kUnsoundSolve, unsolved_);
}

}  // namespace ranzo
