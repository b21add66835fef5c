#include "html/page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "shogi/sfen.h"
#include "support/record_builder.h"

namespace ranzo {
namespace {

using test::Sjis;

// The attacker holds 飛 and 金; the defender's king stands on 1c.
constexpr const char* kStart = "9/9/8k/9/9/9/9/9/9 b RG 1";

// One problem through the page, its lines replayed as the run replays them.
struct OnePage {
  html::Page page{"tsume"};
  Replay replay;
  std::string all;      // the whole page
  std::string article;  // the problem's <article> … </article>

  void Begin(const Problem& problem, int number = 1, bool withSolutions = true) {
    replay.Begin(problem);
    page.BeginProblem(problem, number, withSolutions);
  }
  void Line(const char* utf8) {
    const std::string text = Sjis(utf8);
    replay.PlayLine(text);
    page.AddLine(text, replay);
  }
  void End() {
    page.EndProblem();
    all = page.Finish();
    const std::size_t from = all.find("<article");
    article = all.substr(from, all.find("</article>") - from);
  }
  bool Has(const std::string& text) const { return article.find(text) != std::string::npos; }
};

void Copy(char* field, std::size_t size, const std::string& text) {
  ASSERT_LT(text.size(), size);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

TEST(Page, EscapesTextsAndReplacesControlCharacters) {
  static const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"a<b&\"c>", "a&lt;b&amp;&quot;c&gt;"},
      {"'=`", "'=`"},  // only & < > " are special in text and quoted attributes
      {"\x01\t\r\n\x7F", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"歩", "歩"},
  };
  for (const auto& c : kCases) {
    std::string out;
    html::AppendEscaped(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

TEST(Page, FieldsAreConvertedAndEscapedAndNeverOpenAnElement) {
  Problem problem = test::ProblemFromSfen(kStart);
  Copy(problem.title, sizeof problem.title, std::string("<&\"").append(Sjis("金")));
  Copy(problem.author, sizeof problem.author, "<script>");
  Copy(problem.source, sizeof problem.source, Sjis("　作品集 ") + "\x81");  // padding, a cut character
  problem.moveCount = 3;
  OnePage p;
  p.Begin(problem);
  p.Line("24飛同玉23金まで3手詰");
  p.page.AddVerdict("検査", std::string("<").append(Sjis("正しい手順です")), true);
  p.End();
  EXPECT_TRUE(p.Has("<span class=\"t\">&lt;&amp;&quot;金</span>")) << p.article;
  EXPECT_TRUE(p.Has("<span class=\"a\">&lt;script&gt;</span>")) << p.article;
  EXPECT_TRUE(p.Has("<li>出典：作品集 \xEF\xBF\xBD<li>")) << p.article;
  EXPECT_TRUE(p.Has("<p class=\"v ok\">検査：&lt;正しい手順です</p>")) << p.article;
  EXPECT_EQ(p.all.find("<script>"), p.all.rfind("<script>"));  // the page's own script alone
}

TEST(Page, CarriesThePositionTheResolvedMovesAndTheirTexts) {
  Problem problem = test::ProblemFromSfen(kStart);
  problem.moveCount = 3;
  OnePage p;
  p.Begin(problem, 12);
  p.Line("24飛/");
  p.Line("同玉23金まで3手詰");  // 同 refers to the line before
  p.End();
  EXPECT_TRUE(
      p.Has("<article id=\"p0012\" data-sfen=\"9/9/8k/9/9/9/9/9/9 b RG 1\" "
            "data-moves=\"R*2d 1c2d G*2c\" data-len=\"3\">"))
      << p.article;
  EXPECT_TRUE(p.Has("<a href=\"#0012\">0012</a>"));
  EXPECT_TRUE(p.Has("<ol class=\"m\"><li>▲２四飛<li>△同玉<li>▲２三金</ol><p class=\"e\">まで3手詰</p>"))
      << p.article;
  EXPECT_FALSE(p.Has("class=\"x\""));
}

TEST(Page, AProblemWithoutSolutionLines) {
  for (const bool withSolutions : {true, false}) {
    SCOPED_TRACE(withSolutions);
    OnePage p;
    p.Begin(test::ProblemFromSfen(kStart), 10000, withSolutions);
    p.End();
    EXPECT_TRUE(p.Has("<article id=\"p10000\" data-sfen=\"9/9/8k/9/9/9/9/9/9 b RG 1\" data-moves=\"\""));
    // A run without a solution file shows no solution at all.
    EXPECT_EQ(p.Has("<p class=\"e\">手順なし</p>"), withSolutions);
    EXPECT_FALSE(p.Has("<details>"));
  }
}

TEST(Page, AMoveThatDoesNotResolveEndsTheStepsAndTheSourceTextFromItOnIsShown) {
  OnePage p;
  p.Begin(test::ProblemFromSfen(kStart));
  p.Line("24飛同玉22角/");  // no bishop in hand
  p.Line("同玉12金まで5手詰");
  p.End();
  EXPECT_TRUE(p.Has("data-moves=\"R*2d 1c2d\"")) << p.article;
  EXPECT_TRUE(p.Has("<ol class=\"m\"><li>▲２四飛<li>△同玉</ol><p class=\"x\">"));
  EXPECT_TRUE(p.Has("：22角/ 同玉12金まで5手詰</p>")) << p.article;
}

TEST(Page, ADamagedPositionIsShownAsItStandsWithItsFault) {
  Problem noKing = test::ProblemFromSfen("9/9/9/9/9/9/9/9/9 b RG 1");
  Problem cell = test::ProblemFromSfen(kStart);
  cell.board[5][5] = 13;  // 金 + 8: no piece
  static const struct {
    const Problem* problem;
    const char* sfen;
    const char* fault;
  } kCases[] = {
      {&noKing, "9/9/9/9/9/9/9/9/9 b RG 1", "（玉方の玉がありません）"},
      {&cell, "9/9/8k/9/9/9/9/9/9 b RG 1", "（駒でない升目があります）"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fault);
    OnePage p;
    p.Begin(*c.problem);
    p.Line("24飛/");
    p.End();
    EXPECT_TRUE(p.Has(std::string("data-sfen=\"") + c.sfen + "\" data-moves=\"\"")) << p.article;
    EXPECT_TRUE(p.Has(std::string("<p class=\"v ng\">局面が正しくありません") + c.fault + "</p>"))
        << p.article;
    EXPECT_TRUE(p.Has("<ol class=\"m\"></ol><p class=\"x\">")) << p.article;
    EXPECT_TRUE(p.Has("：24飛/</p>")) << p.article;
  }
}

// With --solve the solver's verdict comes after the problem is read, from
// another thread, while the next problems are read: each article held for it
// and put on the page in turn gives the page that the verdict given before
// the problem's end gives: the verdict before the check's, no fault line
// for a damaged position (the verdict says it), every problem in order.
TEST(Page, HeldArticlesTakeTheirLateVerdictsWhereAnEarlyOneGoes) {
  const Problem good = test::ProblemFromSfen(kStart);
  const Problem noKing = test::ProblemFromSfen("9/9/9/9/9/9/9/9/9 b RG 1");
  struct Case {
    const Problem* problem;
    std::vector<const char*> lines;
    const char* check;  // the check's verdict, if any
    bool sound;
  };
  const Case cases[] = {
      {&good, {"24飛同玉/", "23金まで3手詰"}, "正しい手順です（3手詰）", true},
      {&good, {}, nullptr, false},
      {&noKing, {"24飛/"}, nullptr, false},
      {&noKing, {}, "局面が正しくありません", false},
      {&good, {"24飛同玉22角/", "同玉12金まで5手詰"}, "指せない手です", true},
  };
  for (const bool withSolutions : {true, false}) {
    SCOPED_TRACE(withSolutions);
    html::Page early{"tsume"}, late{"tsume"};
    Replay earlyReplay, lateReplay;
    const auto read = [withSolutions](html::Page& page, Replay& replay, const Case& c, int number) {
      replay.Begin(*c.problem);
      page.BeginProblem(*c.problem, number, withSolutions);
      for (const char* line : c.lines) {
        const std::string text = Sjis(line);
        replay.PlayLine(text);
        page.AddLine(text, replay);
      }
    };
    const auto verdict = [](int number) { return Sjis("3手詰　完全　▲24飛 #") + std::to_string(number); };
    const auto check = [&](html::Page& page, const Case& c) {
      if (c.check) page.AddVerdict("検査", Sjis(c.check), c.sound);
    };
    std::vector<html::Page::Held> held(std::size(cases));
    std::thread putting;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const int number = static_cast<int>(i) + 1;
      read(early, earlyReplay, c, number);
      early.AddVerdict("解図", verdict(number), c.sound);
      check(early, c);
      early.EndProblem();
      // The last problem's verdict goes on while this one is read.
      if (i > 0)
        putting = std::thread([&late, &held, &cases, &verdict, i] {
          late.AddHeld(held[i - 1], "解図", verdict(static_cast<int>(i)), cases[i - 1].sound);
        });
      read(late, lateReplay, c, number);
      check(late, c);
      late.EndProblem(held[i]);
      if (putting.joinable()) putting.join();
    }
    late.AddHeld(held.back(), "解図", verdict(static_cast<int>(std::size(cases))),
                 cases[std::size(cases) - 1].sound);
    const std::string page = early.Finish();
    EXPECT_EQ(late.Finish(), page);
    // Each verdict once, in problem order, before the check's.
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const std::string v =
          std::string(cases[i].sound ? "<p class=\"v ok\">解図：" : "<p class=\"v ng\">解図：") +
          "3手詰　完全　▲24飛 #" + std::to_string(i + 1) + "</p>";
      const std::size_t found = page.find(v, at);
      ASSERT_NE(found, std::string::npos) << v;
      at = found + v.size();
      if (cases[i].check) {
        const std::size_t next = page.find("<p class=\"v", at);
        EXPECT_EQ(page.find("検査：", at), next + std::strlen("<p class=\"v ok\">")) << v;
      }
    }
    EXPECT_EQ(page.find("局面が正しくありません（"), std::string::npos);
  }
}

}  // namespace
}  // namespace ranzo
