// --solve: every problem solved and judged, one console line a problem
// behind its own, and a summary. The files are not changed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/console.h"
#include "mate/solver.h"
#include "mate/verdict.h"
#include "notation/ki2.h"
#include "problem/problem.h"
#include "shogi/position.h"
#include "shogi/types.h"
#include "solution/replay.h"
#include "solution/setup.h"

namespace ranzo {

struct SolveSettings {
  std::size_t hashBytes = std::size_t{256} << 20;  // a thread's tables, all its searches'.
  std::uint64_t nodes = 10'000'000;                // a problem's search, all its parts
};

// What the reading side hands over: the position and the problem's own
// moves, as far as they resolved, and how many its lines have.
struct SolveJob {
  bool active = false;
  int number = 0;
  SetupStatus setup = SetupStatus::kOk;
  shogi::Position position;
  std::vector<shogi::Move> given;
  int lineMoves = 0;      // the moves of the problem's lines, those that do not resolve too
  char completeness = 0;  // the record's code, "0" to "5", else none
  int moveCount = 0;      // the record's length

  // replay: begun on the problem, its position set up.
  void Set(const Problem& problem, const Replay& replay, int problemNumber,
           const std::vector<shogi::Move>& moves, int lineMoveCount = -1);
};

// How a problem came out: the faults of the completeness codes, in their
// order ("0" 完全 to "5" 駒余り), or one of the last two.
enum class SolveKind {
  kSound,
  kDual,
  kNoMate,
  kNoMateAndDual,
  kLongerSide,
  kPiecesLeft,
  kUndecided,    // the limits stopped a search the verdict needs
  kBadPosition,  // the position cannot be played on: not solved
};
inline constexpr int kSolveKinds = 8;

// One problem judged: the problem as the judge had it and the solver's
// verdict, none where the position was not solved.
struct SolveVerdict {
  SolveJob problem;
  std::optional<mate::Verdict> search;

  SolveKind Kind() const;
  bool Sound() const { return Kind() == SolveKind::kSound; }
  // A mate of exactly its length was found.
  bool Mates() const;
  // The record says otherwise: its code, its length or its moves.
  bool Differs() const;
};

// "3手詰　完全　▲24飛 …": the verdict behind the problem's number and its
// "：", without the line end (the page's text). style: the squares as
// --standard writes them, or as the old files do.
void PutSolveText(Console& console, const SolveVerdict& verdict, notation::SquareStyle style);
// The problem's line: "解図 0001：" and the text, "\n".
void PrintSolveLine(Console& console, const SolveVerdict& verdict, notation::SquareStyle style);

// One a thread: its searches keep their tables from problem to problem.
class ProblemJudge {
 public:
  // Has the tables at once (std::bad_alloc where they cannot be had), so
  // that a run can find out before its first problem. Every problem is
  // searched from empty tables.
  explicit ProblemJudge(const SolveSettings& settings);
  ~ProblemJudge();
  SolveVerdict Judge(const SolveJob& job);

 private:
  SolveSettings settings_;
  mate::Judge judge_;
};

class SolveSummary {
 public:
  void Add(const SolveVerdict& verdict);
  void Print(Console& console) const;
  // Some problem was not judged sound.
  bool FoundFaults() const;

 private:
  int counts_[kSolveKinds] = {};
  int differs_ = 0;
};

// --solve over a run: a judge a thread, and what the verdicts come to.
class SolveRun {
 public:
  // Every thread's judge with its tables, had before the first problem: the
  // number of threads whose tables could be had; where not all, none is kept.
  int MakeJudges(const SolveSettings& settings, int threads);
  SolveVerdict Judge(int thread, const SolveJob& job) {
    return judges_[static_cast<std::size_t>(thread)]->Judge(job);
  }
  // A problem's verdict, in problem order, one thread at a time.
  void Add(const SolveVerdict& verdict);
  // The summary, then the problems not judged sound.
  void PrintSummary(Console& console) const;
  bool FoundFaults() const { return summary_.FoundFaults(); }

 private:
  std::vector<std::unique_ptr<ProblemJudge>> judges_;
  SolveSummary summary_;
  std::vector<int> unsolved_;
};

}  // namespace ranzo
