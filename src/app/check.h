// The solution check of --check: every problem's solution played on its
// position, move by move, and the KI2 text of each move read back.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "problem/problem.h"
#include "shogi/position.h"
#include "solution/reader.h"

namespace ranzo {

class SolutionChecker final : public SolutionLineObserver {
 public:
  enum Fault {
    kSound,
    kNoMove,       // no legal move fits the text
    kAmbiguous,    // several do
    kUnreadable,   // the text is no move
    kNotCheck,     // an attacker's move that does not check
    kNotMate,      // the last position is no mate
    kLength,       // mate, but after another number of moves than the record's
    kBadPosition,  // the board cannot be played on
    kFaultKinds
  };

  void BeginProblem(const Problem& problem, int number);
  void OnSolutionLine(std::string_view moveText, std::string_view translated) override;
  // The problem's line, when it had solution lines.
  void EndProblem(Console& console);
  void PrintSummary(Console& console) const;

 private:
  void Fail(Fault fault, std::string_view text);
  bool NamesMove(std::string_view written, const shogi::Move& move) const;

  shogi::Position position_;
  shogi::SetupStatus setup_ = shogi::SetupStatus::kOk;
  shogi::Square previous_ = shogi::kNoSquare;
  int number_ = 0;
  int moveCount_ = 0;
  int moves_ = 0;
  bool lines_ = false;
  Fault fault_ = kSound;
  int faultMove_ = 0;
  std::string faultText_;
  std::string implicitMoves_;  // "3、5" : moves whose promotion the text left open
  int ki2Warnings_ = 0;
  int ki2Move_ = 0;
  std::string ki2Text_;  // the first KI2 move that names another move
  int counts_[kFaultKinds] = {};
  int ki2Problems_ = 0;
};

}  // namespace ranzo
