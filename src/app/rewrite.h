// --exact and --standard: the move lines written from the moves themselves,
// and in the notation that today's readers expect.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "problem/problem.h"
#include "shogi/position.h"
#include "solution/reader.h"

namespace ranzo {

class MoveLineRewriter final : public SolutionLineRewriter {
 public:
  MoveLineRewriter(bool exact, bool standard) : exact_(exact), standard_(standard) {}

  void BeginProblem(const Problem& problem, int number);
  std::string_view Rewrite(std::string_view moveText, std::string_view translated, Console& console) override;

 private:
  // Resolves the moves of the line on the position; false when one fails.
  bool ResolveLine(std::string_view moveText, Console& console);
  void PutMove(std::string_view written, std::size_t index);
  void StandardEndings();

  bool exact_;
  bool standard_;
  shogi::Position position_;
  shogi::Square previous_ = shogi::kNoSquare;
  bool known_ = false;  // the position follows the solution
  int number_ = 0;
  int moves_ = 0;
  int written_ = 0;                   // the moves written for the problem so far
  std::string texts_;                 // the exact texts of the line's moves, one after another
  std::string::size_type ends_[512];  // where each ends in texts_
  std::size_t count_ = 0;
  std::string out_;
};

}  // namespace ranzo
