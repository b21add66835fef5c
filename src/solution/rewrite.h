// --exact and --standard: the move lines written from the moves themselves,
// and in the notation that today's readers expect.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "solution/replay.h"

namespace ranzo {

class MoveLineRewriter {
 public:
  MoveLineRewriter(bool exact, bool standard) : exact_(exact), standard_(standard) {}

  void BeginProblem(int number);
  // The text to write for a line the translation wrote as translated; with
  // --exact, replay holds the line's moves. Valid until the next call.
  std::string_view Rewrite(const Replay& replay, std::string_view translated, Console& console);

 private:
  void PutMove(std::string_view written, const ReplayMove* exact);
  void StandardEndings();

  bool exact_;
  bool standard_;
  int number_ = 0;
  int written_ = 0;  // the moves written for the problem so far
  std::string out_;
};

}  // namespace ranzo
