#include "app/solution_lines.h"

namespace ranzo {

SolutionLines::SolutionLines(const Options& options)
    : replay_(options.exact, options.standard ? shogi::SquareStyle::kStandard : shogi::SquareStyle::kAscii),
      replaying_(options.check || options.exact) {
  if (options.exact || options.standard)
    rewriter_ = std::make_unique<MoveLineRewriter>(options.exact, options.standard);
  if (options.check) checker_ = std::make_unique<SolutionChecker>();
}

void SolutionLines::BeginProblem(const Problem& problem, int number) {
  if (replaying_) replay_.Begin(problem);
  if (rewriter_) rewriter_->BeginProblem(number);
  if (checker_) checker_->BeginProblem(problem, number);
}

std::string_view SolutionLines::OnSolutionLine(std::string_view moveText, std::string_view translated,
                                               Console& console) {
  if (replaying_) replay_.PlayLine(moveText);
  const std::string_view written = rewriter_ ? rewriter_->Rewrite(replay_, translated, console) : translated;
  if (checker_) checker_->OnFileLine(written, replay_);
  return written;
}

}  // namespace ranzo
