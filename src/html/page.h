// The page of --html: every problem of a run on one self-contained UTF-8
// page, drawn and stepped through by a script of its own (page.js).
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/utf8.h"
#include "problem/problem.h"
#include "shogi/position.h"
#include "solution/replay.h"
#include "solution/setup.h"

namespace ranzo::html {

// The problems travel as compact data, one JSON array a line inside a
// <script type="application/json">, and the script builds each problem's
// <article id="p0001"> from it only when it comes near the screen: a page of
// 100,000 problems stays small and opens at once. A problem's line holds its
// number, position (SFEN), header fields, its moves as pairs of USI and KI2
// text (squares as ASCII digits, turned into the page's notation by the
// script), the source text past the last move that resolved, and its
// verdicts. Texts are Shift_JIS and are converted and escaped here; control
// characters become spaces.
class Page {
 public:
  // name: the output prefix, shown as the page's title. The page goes to
  // sink as it is made, a problem's moves as they are read, so that nothing
  // of it grows with the database or with a problem; without a sink it is
  // held, for Held.
  explicit Page(std::string_view name);
  Page(std::string_view name, Console& sink);

  // A problem kept back for a verdict that comes after it is read (the
  // solver's, from another thread): its part of the page up to its verdicts
  // (spilled to a file where long, as the console's), and the verdicts
  // already given.
  struct Pending {
    SpillConsole text;
    std::string verdicts;
  };

  // replay: begun on the problem, writing its moves' KI2 texts. withSolutions: the
  // run has a solution file (else no solution is shown). pending: the
  // problem goes there, not to the sink, until AddPending.
  void BeginProblem(const Problem& problem, const Replay& replay, int number, bool withSolutions,
                    Pending* pending = nullptr);
  // One solution line's source text, just read by replay, its moves written.
  void AddLine(std::string_view moveText, const Replay& replay);
  // A verdict about the problem: label in UTF-8 ("検査"), text as the console
  // gives it (Shift_JIS, no line end). The check's, or one a solver adds;
  // sound marks it good.
  void AddVerdict(std::string_view label, std::string_view text, bool sound);
  void EndProblem();
  // Puts a pending problem on the page with a verdict about it before those
  // it has, in the order called. It touches nothing of the problem being
  // read: another thread may call it (one at a time) while the next problems
  // are read, if every problem is pending.
  void AddPending(Pending& pending, std::string_view label, std::string_view text, bool sound);

  // Ends the page, once; nothing may be added after it.
  void Finish();
  // The whole page, when it had no sink of its own.
  const std::string& Held() const { return held_.text; }

 private:
  // Appends Shift_JIS text to out as a JSON string, converted and escaped.
  void String(std::string& out, std::string_view sjis);
  // Writes Shift_JIS text to the sink as the inside of a JSON string.
  void Stream(std::string_view sjis);

  SjisToUtf8 utf8_;
  StringConsole held_;
  Console& sink_;
  Console* to_;  // where the problem being read goes: the sink, or its Pending
  Pending* pending_ = nullptr;
  SjisToUtf8 pendingUtf8_;  // AddPending's, apart from the reading side's
  std::string pendingScratch_, pendingPiece_;
  std::string name_;
  int problems_ = 0;
  // The problem being read.
  int number_ = 0;
  bool withSolutions_ = false;
  bool lines_ = false;
  bool stopped_ = false;   // a move did not resolve: the rest is source text
  bool anyMove_ = false;   // a move is written
  bool restOpen_ = false;  // the moves are closed, the source text past them begun
  bool anyRest_ = false;   // some of that text is written
  // The problem's line is written as it comes: its head, then its moves
  // ("R*2d 24飛 1c2d 同玉": USI and KI2 text, move by move), then the source
  // text past the last resolved move, then what follows.
  std::string head_;
  std::string verdicts_;  // their arrays, each behind a comma
  std::string ending_;    // what follows the last move ("まで3手詰")
  std::string scratch_;
  std::string piece_;
};

// Appends text to out with & < > " as character references, and the control
// characters, which HTML does not allow, as U+FFFD.
void AppendEscaped(std::string& out, std::string_view utf8);

// Appends text to out as the inside of a JSON string (AppendJsonString
// without the quotes).
void AppendJsonChars(std::string& out, std::string_view utf8);

// Appends text to out as a JSON string that may stand inside a <script>: " and
// \ escaped, < > & as \u003c \u003e \u0026 (no "</script>" can end the data
// early), the control characters (below 0x20, 0x7F) as spaces.
void AppendJsonString(std::string& out, std::string_view utf8);

// What a verdict shows on the problem's card, the rest staying with the
// solution: the text up to its first "（" or turn mark (▲ ▽ △), without the
// padding before it. "11手詰　完全　▲21角成 …" shows "11手詰　完全". Shift_JIS.
std::string_view VerdictHead(std::string_view sjis);

}  // namespace ranzo::html
