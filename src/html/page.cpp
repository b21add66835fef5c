#include "html/page.h"

#include "common/chars.h"
#include "common/console.h"
#include "common/sjis.h"
#include "html/page_assets.h"  // kPageStyle, kPageScript: page.css and page.js, made at build time
#include "notation/ki2.h"
#include "shogi/usi.h"

namespace ranzo::html {

namespace {

// A field without its padding: ASCII and full-width spaces at both ends.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (StartsWith(text, sjis::kWideSpace)) {
    text.remove_prefix(sjis::kWideSpace.size());
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  for (;;) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
      text.remove_suffix(1);
    // A full-width space only where its lead byte begins a character.
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) last = i;
    if (text.empty() || !At(text, last, sjis::kWideSpace)) return text;
    text.remove_suffix(sjis::kWideSpace.size());
  }
}

int Signed(char c) { return static_cast<signed char>(c); }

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
        if ((c >= 0 && c < 0x20) || c == 0x7F) {
          out.append("\xEF\xBF\xBD");
        } else {
          out.push_back(c);
        }
    }
  }
}

Page::Page(std::string_view name) {
  std::string title;
  utf8_.Append(title, name);
  AppendEscaped(name_, title);
  out_.append(
      "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>");
  out_.append(name_).append(" 詰将棋</title><style>").append(kPageStyle).append("</style></head>\n<body>");
  out_.append("<header><h1>")
      .append(name_)
      .append(
          "</h1><form id=\"filter\" role=\"search\"><input type=\"search\" id=\"q\" "
          "placeholder=\"番号・作品名・作者\" aria-label=\"番号・作品名・作者で絞り込む\">"
          "<select id=\"len\" aria-label=\"手数で絞り込む\"><option value=\"\">手数：すべて</option></select>"
          "<output id=\"count\" aria-live=\"polite\"></output></form></header>\n<main id=\"list\">\n");
}

void Page::Text(std::string& out, std::string_view sjis) {
  scratch_.clear();
  utf8_.Append(scratch_, sjis);
  AppendEscaped(out, scratch_);
}

void Page::Field(std::string_view label, std::string_view sjis) {
  sjis = Trimmed(sjis);
  if (sjis.empty()) return;
  head_.append("<li>").append(label).append("：");
  Text(head_, sjis);
}

void Page::BeginProblem(const Problem& problem, int number, bool withSolutions) {
  number_ = number;
  withSolutions_ = withSolutions;
  lines_ = false;
  stopped_ = false;
  moveCount_ = problem.moveCount;
  previous_ = shogi::kNoSquare;
  usi_.clear();
  moves_.clear();
  rest_.clear();
  ending_.clear();
  verdicts_.clear();
  setup_ = SetUpPosition(problem, position_);
  sfen_ = shogi::WriteSfen(position_);

  std::string digits;
  AppendDecimal(digits, number, 4);
  head_.assign("<h2><a href=\"#").append(digits).append("\">").append(digits).append("</a>");
  if (problem.title[0] != ' ' && !Trimmed(problem.title).empty()) {
    head_.append(" <span class=\"t\">");
    Text(head_, Trimmed(problem.title));
    head_.append("</span>");
  }
  head_.append("</h2><div class=\"d\" role=\"img\" aria-label=\"局面図\"></div><ul class=\"f\">");
  if (!Trimmed(problem.author).empty()) {
    head_.append("<li>作者：<span class=\"a\">");
    Text(head_, Trimmed(problem.author));
    head_.append("</span>");
  }
  if (problem.magazine[0] != 0 && !Trimmed(problem.magazine).empty()) {
    head_.append("<li>発表誌：");
    Text(head_, Trimmed(problem.magazine));
    if (!Trimmed(problem.page).empty()) head_.append(" P"), Text(head_, Trimmed(problem.page));
  }
  // The date as the problem file gives it: "1958年6月" for the digits "195806".
  const char* d = problem.date;
  if (d[0] == '1') {
    head_.append("<li>発表年月：");
    AppendDecimal(head_, 1000 + 100 * (Signed(d[1]) - 48) + 10 * (Signed(d[2]) - 48) + (Signed(d[3]) - 48));
    head_.append("年");
    AppendDecimal(head_, 10 * (Signed(d[4]) - 48) + (Signed(d[5]) - 48));
    head_.append("月");
  } else if (d[0] != ' ') {
    Field("発表年月", d);
  }
  Field("出典", problem.source);
  head_.append("<li>手数：");
  AppendDecimal(head_, problem.moveCount);
  head_.append("手");
  static constexpr std::string_view kCompleteness[] = {"完全",         "余早詰", "不詰",
                                                       "不詰と余早詰", "変化長", "駒余り"};
  if (problem.completeness >= '0' && problem.completeness <= '5')
    head_.append("<li>完全性：").append(kCompleteness[problem.completeness - '0']);
  static constexpr std::string_view kClassification[] = {"実戦型（11香型）", "実戦型（21桂型）",
                                                         "実戦型（21桂11香型）"};
  if (problem.classification >= '1' && problem.classification <= '3')
    head_.append("<li>分類：").append(kClassification[problem.classification - '1']);
  Field("備考", problem.remarks);
  head_.append("</ul>");
}

void Page::AddLine(std::string_view moveText, const Replay& replay) {
  lines_ = true;
  std::size_t used = 0;  // the bytes of moveText the resolved moves take
  if (!stopped_) {
    stopped_ = replay.Line().empty() && replay.Stopped();
    for (const ReplayMove& m : replay.Line()) {
      if (!m.Resolved()) {
        stopped_ = true;
        break;
      }
      const shogi::Move move = m.resolution.move;
      moves_.append(position_.ToMove() == shogi::kAttacker ? "<li>▲" : "<li>△");
      char ki2[shogi::kMaxKi2MoveLength];
      const shogi::Ki2Text text =
          shogi::WriteKi2Move(position_, move, previous_, shogi::SquareStyle::kStandard, ki2);
      Text(moves_, {ki2, text.length});
      if (!usi_.empty()) usi_.push_back(' ');
      usi_.append(shogi::UsiMove(move));
      position_.Play(move);
      previous_ = move.to;
      // The replay's texts are views of the line's text, in order.
      used = static_cast<std::size_t>(m.text.data() - moveText.data()) + m.text.size();
    }
  }
  used = used > moveText.size() ? moveText.size() : used;
  const std::string_view rest = Trimmed(moveText.substr(used));
  if (stopped_) {
    if (!rest_.empty() && !rest.empty()) rest_.push_back(' ');
    rest_.append(rest);
  } else {
    ending_.assign(rest);
  }
}

namespace {

void AppendVerdict(std::string& out, SjisToUtf8& utf8, std::string& scratch, std::string_view label,
                   std::string_view text, bool sound) {
  out.append(sound ? "<p class=\"v ok\">" : "<p class=\"v ng\">");
  AppendEscaped(out, label);
  out.append("：");
  scratch.clear();
  utf8.Append(scratch, text);
  AppendEscaped(out, scratch);
  out.append("</p>");
}

}  // namespace

void Page::AddVerdict(std::string_view label, std::string_view text, bool sound) {
  AppendVerdict(verdicts_, utf8_, scratch_, label, text, sound);
}

void Page::EndProblem() { Article(out_, out_, false); }

void Page::EndProblem(Held& held) {
  held.front.clear();
  held.back.clear();
  Article(held.front, held.back, true);
}

void Page::AddHeld(const Held& held, std::string_view label, std::string_view text, bool sound) {
  out_.append(held.front);
  AppendVerdict(out_, heldUtf8_, heldScratch_, label, text, sound);
  out_.append(held.back);
}

void Page::Article(std::string& front, std::string& back, bool verdictToCome) {
  ++problems_;
  std::string digits;
  AppendDecimal(digits, number_, 4);
  front.append("<article id=\"p").append(digits).append("\" data-sfen=\"").append(sfen_);
  front.append("\" data-moves=\"").append(usi_).append("\" data-len=\"");
  AppendDecimal(front, moveCount_);
  front.append("\">").append(head_);
  if (setup_ != SetupStatus::kOk && verdicts_.empty() && !verdictToCome) {
    back.append("<p class=\"v ng\">局面が正しくありません");
    Text(back, SetupReason(setup_));
    back.append("</p>");
  }
  back.append(verdicts_);
  if (withSolutions_ && !lines_) {
    back.append("<p class=\"e\">手順なし</p>");
  } else if (withSolutions_) {
    back.append("<details><summary>手順</summary><ol class=\"m\">").append(moves_).append("</ol>");
    if (!ending_.empty()) {
      back.append("<p class=\"e\">");
      Text(back, ending_);
      back.append("</p>");
    }
    if (!rest_.empty()) {
      back.append("<p class=\"x\">局面で指せない手から先（原文）：");
      Text(back, rest_);
      back.append("</p>");
    }
    back.append("</details>");
  }
  back.append("</article>\n");
}

const std::string& Page::Finish() {
  out_.append("</main>\n<script>").append(kPageScript).append("</script></body></html>\n");
  return out_;
}

}  // namespace ranzo::html
