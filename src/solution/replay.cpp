#include "solution/replay.h"

namespace ranzo {

void Replay::Begin(const Problem& problem) {
  setup_ = SetUpPosition(problem, position_);
  stopped_ = setup_ != SetupStatus::kOk;
  previous_ = shogi::kNoSquare;
  movesBefore_ = 0;
  moves_ = 0;
  line_.clear();
}

void Replay::PlayLine(std::string_view moveText) {
  line_.clear();
  movesBefore_ = moves_;
  if (stopped_) return;
  for (std::size_t n; (n = notation::MoveTextLength(moveText)) != 0; moveText.remove_prefix(n)) {
    ReplayMove& m = line_.emplace_back();
    m.text = moveText.substr(0, n);
    m.resolution = notation::ResolveMove(position_, m.text, previous_);
    m.ki2Length = 0;
    ++moves_;
    if (!m.Resolved()) {
      stopped_ = true;
      return;
    }
    if (writeKi2_)
      m.ki2Length = notation::WriteKi2Move(position_, m.resolution.move, previous_, style_, m.ki2).length;
    position_.Play(m.resolution.move);
    previous_ = m.resolution.move.to;
  }
}

}  // namespace ranzo
