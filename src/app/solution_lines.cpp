/*
 * Takes a problem's solution lines through the steps the options ask for, with one replay of the
 * source text feeding the game builder, the rewriter, the checker and the HTML page. The
 * constructor creates just the parts that are needed, and a null pointer stands for a step that is
 * off. BeginProblem comes first for a problem, then OnSolutionLine for its lines in order, then
 * EndProblem, since they all work on the same replay_.
 */
#include "app/solution_lines.h"

#include <optional>

#include "common/chars.h"
#include "common/sjis.h"

namespace ranzo {

SolutionLines::SolutionLines(const Options& options, formats::GameBuilder* game)
    : replay_({.ki2 = options.exact || options.html || game != nullptr}),
      replaying_(options.check || options.exact || options.html || options.solve || game != nullptr),
      exact_(options.exact),
      game_(game) {
  if (options.exact || options.standard)
    rewriter_ = std::make_unique<MoveLineRewriter>(options.exact, options.standard);
  if (options.check) checker_ = std::make_unique<SolutionChecker>();
  // The checker of --check collects the given moves as well, so --solve needs one of its own only
  // without it; Given and GivenMoves take whichever exists.
  if (options.solve && !options.check) reader_ = std::make_unique<SolutionChecker>();
}

const std::vector<shogi::Move>& SolutionLines::Given() const {
  // Static because a reference is returned: it has to outlive the call when there is neither
  // checker nor reader.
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
  // The replay begins first, because the steps below are handed it, or its start position, for
  // this problem.
  if (replaying_) replay_.Begin(problem);
  if (game_) game_->Begin(problem, replay_.Start());
  if (rewriter_) rewriter_->BeginProblem(number);
  if (checker_) checker_->BeginProblem(problem, number, replay_);
  if (reader_) reader_->BeginProblem(problem, number, replay_);
  if (page_) page_->BeginProblem(problem, replay_, number, withSolutions_, pending);
}

namespace {

// "解図 0001：3手詰　完全　…\n": the page takes what follows the number,
// without the line end.
std::string_view BehindNumber(std::string_view line, std::string_view prefix) {
  if (StartsWith(line, prefix)) line.remove_prefix(prefix.size());
  while (!line.empty() && line.front() >= '0' && line.front() <= '9') line.remove_prefix(1);
  if (StartsWith(line, sjis::kCheckColon)) line.remove_prefix(sjis::kCheckColon.size());
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

}  // namespace

void SolutionLines::EndProblem(Console& console) {
  if (game_) game_->End(replay_.Now());
  // With a page the verdict is fetched below instead, so that console and page show the same one.
  if (checker_ && !page_) checker_->EndProblem(console);
  if (!page_) return;
  if (checker_) {
    if (const std::optional<CheckVerdict> verdict = checker_->EndProblem()) {
      PrintCheckLine(console, *verdict);
      verdict_.text.clear();
      PutCheckText(verdict_, *verdict);
      page_->AddVerdict("検査", verdict_.text, verdict->Sound());
    }
  }
  page_->EndProblem();
}

void AddSolvedProblem(html::Page& page, html::Page::Pending& pending, std::string_view line, bool sound) {
  page.AddPending(pending, "解図", BehindNumber(line, sjis::kSolvePrefix), sound);
}

std::string_view SolutionLines::OnSolutionLine(std::string_view moveText, std::string_view translated,
                                               Console& console) {
  if (replaying_) replay_.PlayLine(moveText);
  if (page_) page_->AddLine(moveText, replay_);
  if (game_) AddToGame(console);
  // Without a rewriter the translated text goes out unchanged. The check is given written, so it
  // reads the text that is returned and not the source.
  const std::string_view written = rewriter_ ? rewriter_->Rewrite(replay_, translated, console) : translated;
  if (checker_) checker_->OnFileLine(written, replay_);
  if (reader_) reader_->OnFileLine(written, replay_);
  return written;
}

// The line's resolved moves, and where one does not resolve, the end of the
// problem's moves, said on the console as --exact says it.
void SolutionLines::AddToGame(Console& console) {
  // Counts on from the moves of earlier lines: after 4 of them the first move here is number 5.
  int moveNumber = replay_.MovesBefore();
  for (const ReplayMove& m : replay_.Line()) {
    ++moveNumber;
    if (m.Resolved()) {
      game_->Add(m.played);
      continue;
    }
    game_->Stop(moveNumber, m.text);
    if (exact_) return;  // --exact has said it of the same move
    std::string number;
    AppendDecimal(number, number_, 4);
    console.Put(sjis::kExactPrefix).Put(number).Put(sjis::kCheckColon).PutInt(moveNumber);
    console.Put(sjis::kCheckMoveNumber).Put(" ").Put(m.text).Put(sjis::kFormatUnresolved).Put("\n");
  }
}

}  // namespace ranzo
