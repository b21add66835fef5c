/*
 * Streams the problems of a run into one HTML page as JSON arrays inside a script element. The
 * constructor writes everything up to the opening bracket of the data, each problem is then
 * BeginProblem, its AddLine and AddVerdict calls and EndProblem, and Finish closes the data and
 * adds the page's script. JSON strings stay open between calls, and the flags reset in
 * BeginProblem record which one is open, so the calls have to keep this order. A pending problem
 * goes to its own buffer instead, and AddPending later completes it with converter and buffers
 * kept apart from those used for reading.
 */
#include "html/page.h"

#include <optional>

#include "common/chars.h"
#include "common/console.h"
#include "common/sjis.h"
#include "html/page_assets.h"  // kPageStyle, kPageScript: page.css and page.js, made at build time
#include "notation/notation.h"
#include "shogi/usi.h"

namespace ranzo::html {

namespace {

// A field without its padding: ASCII and full-width spaces at both ends.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // ASCII spaces are stripped again after each full-width one, so any mixture of the two goes.
  while (StartsWith(text, sjis::kWideSpace)) {
    text.remove_prefix(sjis::kWideSpace.size());
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  for (;;) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
      text.remove_suffix(1);
    // A full-width space only where its lead byte begins a character.
    std::size_t last = 0;
    // Character starts can be found only by walking from the front. A character whose second byte
    // is 0x81, followed by "@" (0x40), would otherwise look like a full-width space (0x81 0x40).
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) last = i;
    if (text.empty() || !At(text, last, sjis::kWideSpace)) return text;
    text.remove_suffix(sjis::kWideSpace.size());
  }
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      default:
        // Where char is signed, UTF-8 bytes from 0x80 up are negative. The test for c >= 0 keeps
        // them from being taken for control characters.
        if ((c >= 0 && c < 0x20) || c == 0x7F) {
          out.append("\xEF\xBF\xBD");
        } else {
          out.push_back(c);
        }
    }
  }
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  out.push_back('"');
  AppendJsonChars(out, utf8);
  out.push_back('"');
}

void AppendJsonChars(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '<':
        out.append("\\u003c");
        break;
      case '>':
        out.append("\\u003e");
        break;
      case '&':
        out.append("\\u0026");
        break;
      default:
        // The condition groups before the "?", so both kinds of control character become a space
        // and any other byte passes unchanged.
        out.push_back((c >= 0 && c < 0x20) || c == 0x7F ? ' ' : c);
    }
  }
}

std::string_view VerdictHead(std::string_view sjis) {
  std::size_t end = 0;
  for (; end < sjis.size(); end += CharLength(sjis, end)) {
    if (At(sjis, end, sjis::kCheckOpen) || notation::IsTurnMark(sjis, end)) break;
  }
  // Without a mark the loop runs to the end and the whole text is kept; a text that starts with a
  // mark gives an empty head.
  return Trimmed(sjis.substr(0, end));
}

// held_ is not constructed yet at this point, but only a reference to it is bound. It is declared
// before sink_ and exists by the time the constructor body writes to it.
Page::Page(std::string_view name) : Page(name, held_) {}

Page::Page(std::string_view name, Console& sink) : sink_(sink), to_(&sink) {
  std::string out;
  std::string title;
  utf8_.Append(title, name);
  // The name lands in HTML text, so it gets character references, unlike the problems' texts,
  // which are escaped for JSON.
  AppendEscaped(name_, title);
  out.append(
      "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>");
  out.append(name_).append(" 詰将棋</title><style>").append(kPageStyle).append("</style></head>\n<body>");
  out.append("<header><h1>")
      .append(name_)
      .append(
          "</h1><form id=\"filter\" role=\"search\"><input type=\"search\" id=\"q\" "
          "placeholder=\"番号・作品名・作者\" aria-label=\"番号・作品名・作者で絞り込む\">"
          "<select id=\"len\" aria-label=\"手数で絞り込む\"><option value=\"\">手数：すべて</option></select>"
          "<select id=\"verdict\" aria-label=\"判定で絞り込む\"><option value=\"\">判定：すべて</option></select>"
          "<select id=\"year\" aria-label=\"発表年で絞り込む\"><option value=\"\">発表年：すべて</option></select>"
          "<select id=\"magazine\" aria-label=\"発表誌で絞り込む\" hidden><option value=\"\">発表誌：すべて</option>"
          "</select><label><input type=\"checkbox\" id=\"answers\">解答も印刷</label>"
          "<output id=\"count\" aria-live=\"polite\"></output></form></header>\n<main id=\"list\"></main>\n"
          "<script id=\"data\" type=\"application/json\">[\n");
  sink_.Write(out);
}

// Adds no quotes, because the string it writes into is already open on the page. It overwrites
// both scratch_ and piece_.
void Page::Stream(std::string_view sjis) {
  scratch_.clear();
  utf8_.Append(scratch_, sjis);
  piece_.clear();
  AppendJsonChars(piece_, scratch_);
  to_->Write(piece_);
}

// out must not be scratch_, which is overwritten here. piece_ is left alone, and EndProblem relies
// on that when it passes it as out.
void Page::String(std::string& out, std::string_view sjis) {
  scratch_.clear();
  utf8_.Append(scratch_, sjis);
  AppendJsonString(out, scratch_);
}

void Page::BeginProblem(const Problem& problem, const Replay& replay, int number, bool withSolutions,
                        Pending* pending) {
  pending_ = pending;
  to_ = &sink_;
  if (pending) {
    // Cleared first, so that a Pending can be used again for another problem.
    pending->text.Clear();
    pending->verdicts.clear();
    to_ = &pending->text;
  }
  number_ = number;
  withSolutions_ = withSolutions;
  lines_ = false;
  stopped_ = false;
  anyMove_ = false;
  restOpen_ = false;
  anyRest_ = false;
  ending_.clear();
  verdicts_.clear();

  // The separator goes before the problem, and problems_ counts those already ended. A pending
  // problem carries its comma along, so the pending ones have to reach the page in the order they
  // were read.
  head_.assign(problems_ > 0 ? ",[" : "[");
  AppendDecimal(head_, number);
  head_.append(",\"").append(shogi::WriteSfen(replay.Start())).append("\",");
  AppendDecimal(head_, problem.moveCount);
  head_.push_back(',');
  // A title that begins with a space counts as none.
  String(head_, problem.title[0] != ' ' ? Trimmed(problem.title) : std::string_view());
  head_.push_back(',');
  String(head_, Trimmed(problem.author));
  head_.push_back(',');
  // The page number is shown only together with a magazine; without one both strings are empty.
  const bool magazine = problem.magazine[0] != 0 && !Trimmed(problem.magazine).empty();
  String(head_, magazine ? Trimmed(problem.magazine) : std::string_view());
  head_.push_back(',');
  String(head_, magazine ? Trimmed(problem.page) : std::string_view());
  head_.push_back(',');
  // The date as the problem file gives it: "1958年6月" for the digits "195806".
  const char* d = problem.date;
  if (const std::optional<YearMonth> date = DecodedDate(problem)) {
    // Both branches write two elements, the year as a number and the date as text, so that later
    // elements keep their index. The characters added here are UTF-8 already and must not go
    // through String.
    AppendDecimal(head_, date->year);
    head_.append(",\"");
    AppendDecimal(head_, date->year);
    head_.append("年");
    AppendDecimal(head_, date->month);
    head_.append("月\",");
  } else {
    // The year of a date the problem file gives as it stands ("200208"), for the filter.
    const bool digits = d[0] >= '0' && d[0] <= '9' && d[1] >= '0' && d[1] <= '9' && d[2] >= '0' &&
                        d[2] <= '9' && d[3] >= '0' && d[3] <= '9';
    // The first four digits make the year: "200208" gives 2002, and a date without four leading
    // digits gives 0. The tests stop at the first mismatch, so a short text is not read past its
    // end.
    AppendDecimal(head_,
                  digits ? 1000 * (d[0] - '0') + 100 * (d[1] - '0') + 10 * (d[2] - '0') + (d[3] - '0') : 0);
    head_.push_back(',');
    String(head_, d[0] != ' ' ? Trimmed(d) : std::string_view());
    head_.push_back(',');
  }
  String(head_, Trimmed(problem.source));
  head_.push_back(',');
  // The digit characters '0' to '5' become 0 to 5, and anything else becomes -1.
  AppendDecimal(head_,
                problem.completeness >= '0' && problem.completeness <= '5' ? problem.completeness - '0' : -1);
  head_.push_back(',');
  // Shifted to count from zero: '1' gives 0, '3' gives 2, and anything else gives -1.
  AppendDecimal(head_, problem.classification >= '1' && problem.classification <= '3'
                           ? problem.classification - '1'
                           : -1);
  head_.push_back(',');
  String(head_, Trimmed(problem.remarks));
  head_.push_back(',');
  String(head_, replay.Setup() != SetupStatus::kOk ? SetupReason(replay.Setup()) : std::string_view());
  head_.append(",\"");  // the moves begin
  to_->Write(head_);
}

void Page::AddLine(std::string_view moveText, const Replay& replay) {
  lines_ = true;
  std::size_t used = 0;  // the bytes of moveText the resolved moves take
  if (!stopped_) {
    // A replay that stopped without yielding any move for this line leaves the whole line as
    // source text.
    stopped_ = replay.Line().empty() && replay.Stopped();
    for (const ReplayMove& m : replay.Line()) {
      if (!m.Resolved()) {
        stopped_ = true;
        break;
      }
      scratch_.clear();
      // Moves and the two texts of each move are all separated by one space, so the reader has to
      // take them in pairs.
      if (anyMove_) scratch_.push_back(' ');
      scratch_.append(shogi::UsiMove(m.resolution.move));
      scratch_.push_back(' ');
      utf8_.Append(scratch_, m.played.Ki2());
      to_->Write(scratch_);
      anyMove_ = true;
      // The replay's texts are views of the line's text, in order.
      used = static_cast<std::size_t>(m.text.data() - moveText.data()) + m.text.size();
    }
  }
  // substr throws when its start lies past the end, so the offset is capped at the length.
  used = used > moveText.size() ? moveText.size() : used;
  const std::string_view rest = Trimmed(moveText.substr(used));
  if (stopped_) {
    // Written once for a problem: it closes the string of moves and opens the one for source text,
    // which later lines then continue.
    if (!restOpen_) to_->Write("\",\"");  // the moves end, the source text begins
    restOpen_ = true;
    if (!rest.empty()) {
      if (anyRest_) to_->Write(" ");
      Stream(rest);
      anyRest_ = true;
    }
  } else {
    // Each line replaces the text of the one before, so what remains is the text after the moves
    // of the last line read before any stop.
    ending_.assign(rest);
  }
}

namespace {

// A verdict's array: label, 1 for sound, its head and its whole text.
void AppendVerdict(std::string& out, SjisToUtf8& utf8, std::string& scratch, std::string_view label,
                   std::string_view text, bool sound) {
  // Used for Shift_JIS only; the label is UTF-8 and skips it. Converter and buffer are parameters
  // so that AddPending can pass its own while another problem is being read.
  const auto string = [&](std::string_view sjis) {
    scratch.clear();
    utf8.Append(scratch, sjis);
    AppendJsonString(out, scratch);
  };
  out.push_back('[');
  AppendJsonString(out, label);
  out.append(sound ? ",1," : ",0,");
  string(VerdictHead(text));
  out.push_back(',');
  string(text);
  out.push_back(']');
}

}  // namespace

void Page::AddVerdict(std::string_view label, std::string_view text, bool sound) {
  // Verdicts are collected here instead of being written at once, because their place in the array
  // is after the moves.
  if (!verdicts_.empty()) verdicts_.push_back(',');
  AppendVerdict(verdicts_, utf8_, scratch_, label, text, sound);
}

void Page::AddPending(Pending& pending, std::string_view label, std::string_view text, bool sound) {
  pending.text.CopyTo(sink_);
  pendingPiece_.clear();
  AppendVerdict(pendingPiece_, pendingUtf8_, pendingScratch_, label, text, sound);
  // The new verdict goes before the stored ones: with A stored and B added now, the array reads B,
  // A. The brackets that follow close the verdicts and then the problem.
  if (!pending.verdicts.empty()) pendingPiece_.append(",").append(pending.verdicts);
  pendingPiece_.append("]]\n");
  sink_.Write(pendingPiece_);
}

void Page::EndProblem() {
  // Counted for pending problems too, before the early return, so that the next problem gets its
  // comma.
  ++problems_;
  // The moves, or the source text past them, end; then the text behind the
  // last move, whether there were lines (-1: no solution file), the verdicts.
  std::string& tail = piece_;
  // The string left open is closed here. If no source text was begun, that is the string of moves,
  // and an empty string fills the place of the source text.
  tail.assign(restOpen_ ? "\"," : "\",\"\",");
  String(tail, ending_);
  // 1 means solution lines were read, 0 a solution file without lines for this problem, -1 no
  // solution file. The bracket opened here is closed below or by AddPending.
  tail.append(withSolutions_ && lines_ ? ",1,[" : withSolutions_ ? ",0,[" : ",-1,[");
  if (pending_) {  // the verdicts wait for the one to come first
    to_->Write(tail);
    pending_->verdicts = verdicts_;
    // From here on the page no longer refers to the caller's Pending, which can be handed to
    // AddPending.
    to_ = &sink_;
    pending_ = nullptr;
    return;
  }
  tail.append(verdicts_).append("]]\n");
  sink_.Write(tail);
}

void Page::Finish() {
  // The script element follows the list and the data, so both are already in the document when the
  // browser runs it. Pending problems have to be added before this closes the array.
  std::string tail("]</script>\n<script>");
  tail.append(kPageScript).append("</script></body></html>\n");
  sink_.Write(tail);
}

}  // namespace ranzo::html
