// --solve: every problem solved and judged, one console line a problem
// behind its own, and a summary. The files are not changed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/console.h"
#include "mate/solver.h"
#include "problem/problem.h"
#include "shogi/position.h"
#include "shogi/types.h"
#include "solution/replay.h"
#include "solution/setup.h"

namespace ranzo {

struct SolveSettings {
  std::size_t hashBytes = std::size_t{256} << 20;  // a thread's tables together
  std::uint64_t nodes = 10'000'000;                // a problem's search, all its parts
  bool standard = false;                           // the moves as --standard writes them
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

// How a problem came out: the completeness code ("0" to "5"), or one of these.
enum SolveKind { kSolveUndecided = 6, kSolveBadPosition, kSolveKinds };

struct SolveResult {
  int kind = kSolveUndecided;
  bool differs = false;  // from the record's code, its length or its moves
};

// One a thread: its searches keep their tables from problem to problem.
class ProblemJudge {
 public:
  // Has the tables at once (std::bad_alloc where they cannot be had), so
  // that a run can find out before its first problem.
  explicit ProblemJudge(const SolveSettings& settings);
  ~ProblemJudge();
  // Prints the problem's line.
  SolveResult Judge(const SolveJob& job, Console& console);

 private:
  SolveSettings settings_;
  std::unique_ptr<mate::Solver> solver_, plain_;
};

class SolveSummary {
 public:
  void Add(const SolveResult& result);
  void Print(Console& console) const;
  // Some problem was not judged sound.
  bool FoundFaults() const;

 private:
  int counts_[kSolveKinds] = {};
  int differs_ = 0;
};

}  // namespace ranzo
