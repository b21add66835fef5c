/*
 * Plays a problem's moves through one writer whose position carries over between lines, so Begin
 * must come before the problem's first PlayLine.
 */
#include "solution/replay.h"

namespace ranzo {

void Replay::Begin(const Problem& problem) {
  setup_ = SetUpPosition(problem, start_);
  writer_.Start(start_);
  stopped_ = setup_ != SetupStatus::kOk;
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
    m.resolution = notation::ResolveMove(writer_.Now(), m.text, writer_.Previous());
    // Counted before the check, so a failing third move leaves moves_ at 3 and is the last entry.
    ++moves_;
    if (!m.Resolved()) {
      stopped_ = true;
      return;
    }
    m.played = options_.ki2 ? writer_.Write(m.resolution.move) : writer_.Play(m.resolution.move);
  }
}

}  // namespace ranzo
