// What the options make of one problem: which readers its solution lines
// go through, decided once (Needs), and the one reading that feeds them all:
// one replay of the source text, the lines rewritten from it, the file's
// lines checked, the resolved moves for the formats, the page's entry.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "formats/game.h"
#include "html/page.h"
#include "judge/check.h"
#include "judge/solve.h"
#include "problem/problem.h"
#include "solution/reader.h"
#include "solution/replay.h"
#include "solution/rewrite.h"

namespace ranzo {

// What the options need of a problem's solution lines.
struct Needs {
  bool replay = false;     // the source text resolved into moves: every option below but --standard
  bool rewrite = false;    // --exact, --standard: the lines written anew
  bool check = false;      // --check: the file's lines played
  bool given = false;      // --solve without --check: the file's lines read as --check reads them
  bool moves = false;      // --format of today's, --sfen-list: the resolved moves, for a game
  bool page = false;       // --html
  bool moveTexts = false;  // the replay writes each move's KI2 text: --exact, --html and the moves
  bool ki2Body = false;    // the old KI2/BOD body: --format=ki2; other formats write the file from the moves
  // The lines go straight into the file's bytes, held once: nothing converts the file.
  bool direct = false;

  // Something reads the lines; else they only go to the file.
  bool Lines() const { return replay || rewrite; }
};

Needs NeedsOf(const Options& options);

class SolutionLines final : public SolutionLineHandler {
 public:
  explicit SolutionLines(const Options& options);

  const Needs& Needed() const { return needs_; }

  // With --html: every problem goes on page too.
  void SetPage(html::Page* page, bool withSolutions) { page_ = page, withSolutions_ = withSolutions; }

  // pending: with --html, the problem's part of the page is kept there for
  // the solver's verdict (see AddSolvedProblem), not put on the page.
  void BeginProblem(const Problem& problem, int number, html::Page::Pending* pending = nullptr);
  // The check's line, when the problem had solution lines; the page's entry.
  void EndProblem(Console& console);

  // Replays the line, rewrites it, checks what is written; returns that.
  std::string_view OnSolutionLine(std::string_view moveText, std::string_view translated,
                                  Console& console) override;

  SolutionChecker* Checker() { return checker_.get(); }
  // The problem and its resolved moves, where they are needed; null else.
  const formats::Game* FinishGame() { return needs_.moves ? &game_.Finish() : nullptr; }

  // With --solve: the problem's moves as --check reads them from the file,
  // as far as they resolve, and the number of moves its lines have.
  const std::vector<shogi::Move>& Given() const;
  int GivenMoves() const;
  // The problem's replay, its position set up.
  const Replay& Replayed() const { return replay_; }

 private:
  Needs needs_;
  Replay replay_;
  bool exact_;
  int number_ = 0;
  formats::GameBuilder game_;                   // with Needs::moves
  std::unique_ptr<MoveLineRewriter> rewriter_;  // only with --exact or --standard
  std::unique_ptr<SolutionChecker> checker_;    // only with --check
  std::unique_ptr<SolutionChecker> reader_;     // with --solve and no --check: the given line
  html::Page* page_ = nullptr;
  bool withSolutions_ = false;
  StringConsole verdict_;
};

// With --solve and --html: a pending problem on the page with the solver's
// verdict, its text as the console line has it behind the number. Called
// for every problem in order, by one thread at a time.
void AddSolvedProblem(html::Page& page, html::Page::Pending& pending, const SolveVerdict& verdict,
                      notation::SquareStyle style);

}  // namespace ranzo
