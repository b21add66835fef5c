// One replay of a problem's solution on its position: every line's move text
// read once, in the old notation, each move resolved to a legal move or to
// the fault that stops it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "notation/line.h"
#include "notation/notation.h"
#include "problem/problem.h"
#include "shogi/position.h"
#include "solution/setup.h"

namespace ranzo {

struct ReplayMove {
  std::string_view text;            // the move's source text; valid for the line
  notation::Resolution resolution;  // a move when its status is kOk
  notation::LineMove played;        // a resolved move as played: its side, capture, 同, KI2 text

  bool Resolved() const { return resolution.status == notation::ResolveStatus::kOk; }
};

struct ReplayOptions {
  bool ki2 = false;  // write every resolved move's KI2 text
};

class Replay {
 public:
  explicit Replay(ReplayOptions options = {}) : options_(options) {}

  // The problem's position, set up once for all that read the problem;
  // nothing is resolved on one that cannot be set up.
  void Begin(const Problem& problem);

  // Resolves the moves of one line's move text, playing each: 同 refers to
  // the destination of the move before, also across lines. The first move
  // that does not resolve is the line's last entry, and no later move of the
  // problem is resolved.
  void PlayLine(std::string_view moveText);

  // The problem's position before its first move, and what kept it from
  // being set up as the record has it.
  const shogi::Position& Start() const { return start_; }
  SetupStatus Setup() const { return setup_; }
  // The position after the moves resolved so far.
  const shogi::Position& Now() const { return writer_.Now(); }
  // The moves of the last line read.
  const std::vector<ReplayMove>& Line() const { return line_; }
  // A move of the problem did not resolve, or the position cannot be set up.
  bool Stopped() const { return stopped_; }
  // The number of moves of the problem read before this line.
  int MovesBefore() const { return movesBefore_; }

 private:
  ReplayOptions options_;
  shogi::Position start_;
  notation::LineWriter writer_;
  SetupStatus setup_ = SetupStatus::kOk;
  bool stopped_ = false;
  int movesBefore_ = 0;
  int moves_ = 0;
  std::vector<ReplayMove> line_;
};

}  // namespace ranzo
