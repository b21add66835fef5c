// The progress line of a long run: problems done of all, the rate, the time
// gone and the time left, one line redrawn in place on a terminal.
#pragma once

#include <chrono>
#include <string>

#include "common/console.h"

namespace ranzo {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // shown: standard error is a terminal and --quiet was not given. utf8: the
  // line in UTF-8, not Shift_JIS. sharesTerminal: standard output is a
  // terminal too, so the line is wiped before the console writes.
  Progress(Console& errors, bool shown, bool utf8, bool sharesTerminal,
           Clock::time_point start = Clock::now());

  // The problems of the database.
  void SetTotal(long long total) { total_ = total; }
  bool SharesTerminal() const { return sharesTerminal_; }

  // done problems are finished; the line is drawn once the run has taken a
  // second, and then at most every fifth of a second.
  void Update(long long done, Clock::time_point now = Clock::now());
  // Before standard output writes on the same terminal: the line is wiped.
  void Clear();
  // At the end of the run: the line is wiped for good.
  void Finish() { Clear(); }

  // The line's text (Shift_JIS) for done of total after elapsed seconds:
  // "問題 120/1000  60.0題/秒  経過 0:02  残り 0:15".
  static std::string Line(long long done, long long total, double elapsed);

 private:
  Console& errors_;
  bool shown_;
  bool utf8_;
  bool sharesTerminal_;
  long long total_ = 0;
  Clock::time_point start_;
  Clock::time_point drawn_{};
  bool visible_ = false;
};

}  // namespace ranzo
