/*
 * Decides once, from the options, which steps a problem's solution lines need, then feeds every
 * line through one shared replay to the steps in use: the page, the game builder, the rewriter and
 * a checker. The constructor makes the optional helpers, and a null pointer later means that step
 * is skipped. A problem runs as BeginProblem, OnSolutionLine for each line, then EndProblem; the
 * replay carries the state between these calls.
 */
#include "app/conversion.h"

#include <optional>

#include "common/chars.h"
#include "common/sjis.h"

namespace ranzo {

Needs NeedsOf(const Options& options) {
  Needs n;
  n.moves = options.format != Format::kKi2 || options.sfenList;
  n.check = options.check;
  // With --check the checker already reads the file's lines, so no second reader is made: checker_
  // and reader_ are never both set.
  n.given = options.solve && !options.check;
  n.page = options.html;
  n.rewrite = options.exact || options.standard;
  // Builds on n.moves, which must be set by now: --sfen-list alone gives moves, replay and
  // moveTexts, with ki2Body and direct still true.
  n.replay = options.check || options.exact || options.html || options.solve || n.moves;
  n.moveTexts = options.exact || options.html || n.moves;
  n.ki2Body = options.format == Format::kKi2;
  n.direct = !options.utf8 && n.ki2Body;
  return n;
}

SolutionLines::SolutionLines(const Options& options)
    : needs_(NeedsOf(options)), replay_({.ki2 = needs_.moveTexts}), exact_(options.exact) {
  if (needs_.rewrite) rewriter_ = std::make_unique<MoveLineRewriter>(options.exact, options.standard);
  if (needs_.check) checker_ = std::make_unique<SolutionChecker>();
  if (needs_.given) reader_ = std::make_unique<SolutionChecker>();
}

const std::vector<shogi::Move>& SolutionLines::Given() const {
  static const std::vector<shogi::Move> kNone;
  const SolutionChecker* c = checker_ ? checker_.get() : reader_.get();
  return c ? c->Played() : kNone;
}

int SolutionLines::GivenMoves() const {
  const SolutionChecker* c = checker_ ? checker_.get() : reader_.get();
  return c ? c->LineMoves() : 0;
}

void SolutionLines::BeginProblem(const Problem& problem, int number, html::Page::Pending* pending) {
  number_ = number;
  // The replay begins first: the calls below are handed it or its start position.
  if (needs_.replay) replay_.Begin(problem);
  if (needs_.moves) game_.Begin(problem, replay_.Start());
  if (rewriter_) rewriter_->BeginProblem(number);
  if (checker_) checker_->BeginProblem(problem, number, replay_);
  if (reader_) reader_->BeginProblem(problem, number, replay_);
  if (page_) page_->BeginProblem(problem, replay_, number, withSolutions_, pending);
}

void SolutionLines::EndProblem(Console& console) {
  if (needs_.moves) game_.End(replay_.Now());
  if (checker_) {
    if (const std::optional<CheckVerdict> verdict = checker_->EndProblem()) {
      PrintCheckLine(console, *verdict);
      // The verdict has to reach the page before page_->EndProblem below ends the problem's entry.
      if (page_) {
        verdict_.text.clear();
        PutCheckText(verdict_, *verdict);
        page_->AddVerdict("検査", verdict_.text, verdict->Sound());
      }
    }
  }
  if (page_) page_->EndProblem();
}

void AddSolvedProblem(html::Page& page, html::Page::Pending& pending, const SolveVerdict& verdict,
                      notation::SquareStyle style) {
  StringConsole text;
  PutSolveText(text, verdict, style);
  page.AddPending(pending, "解図", text.text, verdict.Sound());
}

std::string_view SolutionLines::OnSolutionLine(std::string_view moveText, std::string_view translated,
                                               Console& console) {
  if (needs_.replay) replay_.PlayLine(moveText);
  if (page_) page_->AddLine(moveText, replay_);
  if (needs_.moves) formats::AddResolvedMoves(game_, replay_, number_, exact_, console);
  const std::string_view written = rewriter_ ? rewriter_->Rewrite(replay_, translated, console) : translated;
  // Checked after the rewriting, so that what is judged is the text that is returned for the file.
  if (checker_) checker_->OnFileLine(written, replay_);
  if (reader_) reader_->OnFileLine(written, replay_);
  return written;
}

}  // namespace ranzo
