// The solution check of --check: every problem's file judged as written. Its
// move lines are read back as KI2 and played on the problem's position, move
// by move, and each move is compared with the one the source text resolves to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "problem/problem.h"
#include "shogi/position.h"
#include "solution/replay.h"

namespace ranzo {

// What --check found in one problem's file: the first fault, or none, and
// what the file says beside it.
struct CheckVerdict {
  enum Fault {
    kSound,
    kNoMove,        // no legal move fits the text
    kAmbiguous,     // several do
    kUnreadable,    // the text is no move
    kNotCheck,      // an attacker's move that does not check
    kNotMate,       // the last position is no mate
    kLength,        // mate, but after another number of moves than the record's
    kClosingCount,  // mate, but the closing line gives another number of moves
    kBadPosition,   // the board cannot be played on, or the header holds lines of its own
    kFaultKinds
  };

  int number = 0;
  Fault fault = kSound;
  int moves = 0;                         // played
  int moveCount = 0;                     // the record's
  int closingCount = 0;                  // kClosingCount: the closing line's
  int faultMove = 0;                     // the move at fault, from 1
  std::string faultText;                 // its text as the file has it
  SetupStatus setup = SetupStatus::kOk;  // kBadPosition: why, kOk for a line break in the header
  std::string implicitMoves;             // "3、5": moves whose promotion the text left open
  int ki2Move = 0;                       // the first move the file names differently, or 0
  std::string ki2Text;                   // that move's text

  // Sound, and the file names its source's moves.
  bool Sound() const { return fault == kSound && ki2Move == 0; }
};

// "正しい手順です（3手詰）", "1手目 22銀打：指せない手です…": the verdict
// behind the problem's number and its "：", without the line end (the page's
// text).
void PutCheckText(Console& console, const CheckVerdict& verdict);
// The problem's line: "検査 0001：" and the text, "\n".
void PrintCheckLine(Console& console, const CheckVerdict& verdict);

class SolutionChecker {
 public:
  using Fault = CheckVerdict::Fault;
  using enum CheckVerdict::Fault;

  // replay: begun on the problem, its position set up.
  void BeginProblem(const Problem& problem, int number, const Replay& replay);
  // One line of the file as written; replay holds the moves its source text
  // resolved to.
  void OnFileLine(std::string_view written, const Replay& replay);
  // The problem's verdict, counted for the summary; none when it had no
  // solution lines.
  std::optional<CheckVerdict> EndProblem();
  void PrintSummary(Console& console) const;
  // Some problem was not sound, or its file names another move than its source.
  bool FoundFaults() const;
  // The numbers of the problems that were not sound or named another move, in order.
  const std::vector<int>& Unsound() const { return unsound_; }
  // The moves read back and played, up to the first that does not resolve
  // (a move that does not check is played): the line --solve judges.
  const std::vector<shogi::Move>& Played() const { return played_; }
  // The moves the file's lines have, those behind a fault too; 0 where the
  // board or the header stopped the reading.
  int LineMoves() const;

 private:
  void Fail(Fault fault, std::string_view text);
  void ReadMove(std::string_view text, const ReplayMove* source);
  void ReadUnmarked(std::string_view text);
  void Diverge(std::string_view text);

  shogi::Position position_;
  SetupStatus setup_ = SetupStatus::kOk;
  bool headerBroken_ = false;  // a text field holds a line break
  shogi::Square previous_ = shogi::kNoSquare;
  int number_ = 0;
  int moveCount_ = 0;
  int moves_ = 0;
  int closingCount_ = -1;  // the count of a closing "まで5手…", -1 without one
  bool lines_ = false;
  bool diverged_ = false;  // the file has left the source's moves
  Fault fault_ = kSound;
  int faultMove_ = 0;
  int lineMoves_ = 0;  // turn-marked moves of the file's lines
  std::vector<shogi::Move> played_;
  std::string faultText_;
  std::string implicitMoves_;  // "3、5" : moves whose promotion the text left open
  int ki2Move_ = 0;            // the first move the file names differently, or 0
  std::string ki2Text_;
  int counts_[kFaultKinds] = {};
  int ki2Problems_ = 0;
  std::vector<int> unsound_;
};

// A summary's list of problems: label, then the first 20 numbers in four
// digits, then how many more: "検査結果：正しくない問題 0003 0017（ほか5題）". Nothing
// when there are none.
void PrintProblemNumbers(Console& console, std::string_view label, const std::vector<int>& numbers);

}  // namespace ranzo
