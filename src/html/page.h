// The page of --html: every problem of a run on one self-contained UTF-8
// page, drawn and stepped through by a script of its own (page.js).
#pragma once

#include <string>
#include <string_view>

#include "common/utf8.h"
#include "problem/problem.h"
#include "shogi/position.h"
#include "solution/replay.h"
#include "solution/setup.h"

namespace ranzo::html {

// Each problem is an <article id="p0001" data-sfen="…" data-moves="…">: its
// position as SFEN, the resolved moves of its solution as USI moves, its
// header fields as text, the verdicts, and its moves as a list behind a
// <details>. Texts are Shift_JIS and are converted and escaped here.
class Page {
 public:
  // name: the output prefix, shown as the page's title.
  explicit Page(std::string_view name);

  // withSolutions: the run has a solution file (else no solution is shown).
  void BeginProblem(const Problem& problem, int number, bool withSolutions);
  // One solution line's source text, just read by replay.
  void AddLine(std::string_view moveText, const Replay& replay);
  // A verdict about the problem: label in UTF-8 ("検査"), text as the console
  // gives it (Shift_JIS, no line end). The check's, or one a solver adds;
  // sound marks it good.
  void AddVerdict(std::string_view label, std::string_view text, bool sound);
  void EndProblem();

  // A problem's article kept back for a verdict that comes after the problem
  // is read (the solver's, from another thread): the place of that verdict,
  // before those already given, is left open between the two parts.
  struct Held {
    std::string front;  // up to the verdicts
    std::string back;   // the verdicts already given, and the rest
  };
  // In place of EndProblem: the article goes to held, not on the page. The
  // fault of the position is left to the verdict that comes.
  void EndProblem(Held& held);
  // Puts a held article on the page with its verdict, in the order called.
  // It touches nothing of the problem being read: another thread may call it
  // (one at a time) while the next problems are read, if all of them are held.
  void AddHeld(const Held& held, std::string_view label, std::string_view text, bool sound);

  // The whole page, once; nothing may be added after it.
  const std::string& Finish();

 private:
  // Appends Shift_JIS text to out, converted and escaped.
  void Text(std::string& out, std::string_view sjis);
  // "<li>label：text" when the text is more than padding.
  void Field(std::string_view label, std::string_view sjis);
  // The article of the problem read, its verdicts' place between front and back.
  void Article(std::string& front, std::string& back, bool verdictToCome);

  SjisToUtf8 utf8_;
  std::string out_;
  std::string name_;
  int problems_ = 0;
  // The problem being read.
  int number_ = 0;
  bool withSolutions_ = false;
  bool lines_ = false;
  bool stopped_ = false;  // a move did not resolve: the rest is source text
  shogi::Position position_;
  SetupStatus setup_ = SetupStatus::kOk;
  shogi::Square previous_ = shogi::kNoSquare;
  std::string head_;      // the article up to its verdicts
  std::string usi_;       // data-moves
  std::string moves_;     // the <li> of the moves
  std::string rest_;      // the source text past the last resolved move (Shift_JIS)
  std::string verdicts_;  // their <p>
  std::string sfen_;
  std::string ending_;  // what follows the last move ("まで3手詰")
  int moveCount_ = 0;
  std::string scratch_;
  // For AddHeld, apart from the reading side's.
  SjisToUtf8 heldUtf8_;
  std::string heldScratch_;
};

// Appends text to out with & < > " as character references, and the control
// characters, which HTML does not allow, as U+FFFD.
void AppendEscaped(std::string& out, std::string_view utf8);

}  // namespace ranzo::html
