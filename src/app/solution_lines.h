// What the options do with a problem's solution lines: one replay of the
// source text, the lines rewritten from it, and the file's lines checked.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/check.h"
#include "app/options.h"
#include "app/rewrite.h"
#include "formats/game.h"
#include "html/page.h"
#include "problem/problem.h"
#include "solution/reader.h"
#include "solution/replay.h"

namespace ranzo {

class SolutionLines final : public SolutionLineHandler {
 public:
  // game: where the resolved moves go, for --format and --sfen-list, or null.
  explicit SolutionLines(const Options& options, formats::GameBuilder* game = nullptr);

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

  // With --solve: the problem's moves as --check reads them from the file,
  // as far as they resolve, and the number of moves its lines have.
  const std::vector<shogi::Move>& Given() const;
  int GivenMoves() const;
  // The problem's replay, its position set up.
  const Replay& Replayed() const { return replay_; }

 private:
  void AddToGame(Console& console);

  Replay replay_;
  bool replaying_;
  bool exact_;
  int number_ = 0;
  formats::GameBuilder* game_;
  std::unique_ptr<MoveLineRewriter> rewriter_;  // only with --exact or --standard
  std::unique_ptr<SolutionChecker> checker_;    // only with --check
  std::unique_ptr<SolutionChecker> reader_;     // with --solve and no --check: the given line
  html::Page* page_ = nullptr;
  bool withSolutions_ = false;
  StringConsole verdict_;
};

// With --solve and --html: a pending problem on the page with the solver's
// line. Called for every problem in order, by one thread at a time.
void AddSolvedProblem(html::Page& page, html::Page::Pending& pending, std::string_view line, bool sound);

}  // namespace ranzo
