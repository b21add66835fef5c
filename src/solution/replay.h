// One replay of a problem's solution on its position: every line's move text
// read once, in the old notation, each move resolved to a legal move or to
// the fault that stops it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "notation/ki2.h"
#include "notation/notation.h"
#include "problem/problem.h"
#include "shogi/position.h"
#include "solution/setup.h"

namespace ranzo {

struct ReplayMove {
  std::string_view text;                  // the move's source text; valid for the line
  notation::Resolution resolution;        // a move when its status is kOk
  char ki2[notation::kMaxKi2MoveLength];  // the KI2 text of a resolved move, when asked for
  std::size_t ki2Length;

  bool Resolved() const { return resolution.status == notation::ResolveStatus::kOk; }
  std::string_view Ki2() const { return {ki2, ki2Length}; }
};

class Replay {
 public:
  // writeKi2: write every resolved move's KI2 text, in style.
  explicit Replay(bool writeKi2 = false, notation::SquareStyle style = notation::SquareStyle::kAscii)
      : writeKi2_(writeKi2), style_(style) {}

  // The problem's position; nothing is resolved on one that cannot be set up.
  void Begin(const Problem& problem);

  // Resolves the moves of one line's move text, playing each: 同 refers to
  // the destination of the move before, also across lines. The first move
  // that does not resolve is the line's last entry, and no later move of the
  // problem is resolved.
  void PlayLine(std::string_view moveText);

  SetupStatus Setup() const { return setup_; }
  // The moves of the last line read.
  const std::vector<ReplayMove>& Line() const { return line_; }
  // A move of the problem did not resolve, or the position cannot be set up.
  bool Stopped() const { return stopped_; }
  // The number of moves of the problem read before this line.
  int MovesBefore() const { return movesBefore_; }

 private:
  bool writeKi2_;
  notation::SquareStyle style_;
  shogi::Position position_;
  shogi::Square previous_ = shogi::kNoSquare;
  SetupStatus setup_ = SetupStatus::kOk;
  bool stopped_ = false;
  int movesBefore_ = 0;
  int moves_ = 0;
  std::vector<ReplayMove> line_;
};

}  // namespace ranzo
