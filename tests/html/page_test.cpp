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
  Replay replay{{.ki2 = true}};
  std::string all;   // the whole page
  std::string line;  // the problem's data: one JSON array, without its line end

  void Begin(const Problem& problem, int number = 1, bool withSolutions = true) {
    replay.Begin(problem);
    page.BeginProblem(problem, replay, number, withSolutions);
  }
  void Line(const char* utf8) {
    const std::string text = Sjis(utf8);
    replay.PlayLine(text);
    page.AddLine(text, replay);
  }
  void End() {
    page.EndProblem();
    page.Finish();
    all = page.Held();
    const std::string open = "<script id=\"data\" type=\"application/json\">[\n";
    const std::size_t from = all.find(open) + open.size();
    line = all.substr(from, all.find('\n', from) - from);
  }
  bool Has(const std::string& text) const { return line.find(text) != std::string::npos; }
  // The data between the page's "[" and "]</script>".
  std::string Data() const {
    const std::size_t from = all.find("application/json\">[");
    return all.substr(from, all.find("]</script>", from) - from);
  }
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
  Copy(problem.author, sizeof problem.author, "</script>");
  Copy(problem.source, sizeof problem.source, Sjis("　作品集 ") + "\x81");  // padding, a cut character
  Copy(problem.remarks, sizeof problem.remarks, "a\x1B[1m\x7F\\b");         // control bytes, a backslash
  problem.moveCount = 3;
  OnePage p;
  p.Begin(problem);
  p.Line("24飛同玉23金まで3手詰");
  p.page.AddVerdict("検査", std::string("<").append(Sjis("正しい手順です")), true);
  p.End();
  EXPECT_TRUE(p.Has(",\"\\u003c\\u0026\\\"金\",\"\\u003c/script\\u003e\",")) << p.line;
  EXPECT_TRUE(p.Has(",\"作品集 \xEF\xBF\xBD\",")) << p.line;
  EXPECT_TRUE(p.Has(",\"a [1m \\\\b\",")) << p.line;
  EXPECT_TRUE(p.Has("[[\"検査\",1,\"\\u003c正しい手順です\",\"\\u003c正しい手順です\"]]]")) << p.line;
  // No text can close the data or open an element: the data holds no < at all.
  EXPECT_EQ(p.Data().find('<', 1), std::string::npos) << p.Data();
  EXPECT_EQ(p.all.find("</script>"), p.all.find("]</script>") + 1);
}

TEST(Page, JsonStringsAreEscapedAndControlBytesBecomeSpaces) {
  static const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"a<b&c>", "\"a\\u003cb\\u0026c\\u003e\""},
      {"\"\\", "\"\\\"\\\\\""},
      {"\x01\t\r\n\x1B\x7F", "\"      \""},
      {"'=`/", "\"'=`/\""},
      {"歩", "\"歩\""},
  };
  for (const auto& c : kCases) {
    std::string out;
    html::AppendJsonString(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(Page, AVerdictShowsOnTheCardOnlyUpToItsReasonOrItsMoves) {
  static const struct {
    const char* text;
    const char* head;
  } kCases[] = {
      {"11手詰　完全　▲21角成 ▽同玉 ▲33桂", "11手詰　完全"},
      {"3手詰　完全　▲２四飛 △同玉", "3手詰　完全"},
      {"余早詰（3手目 ▲23金）　▲24飛", "余早詰"},
      {"不詰（5手目 △12玉で逃れる）", "不詰"},
      {"正しい手順です（3手詰）", "正しい手順です"},
      {"判定できません", "判定できません"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(html::VerdictHead(Sjis(c.text)), Sjis(c.head)) << c.text;
  }
}

TEST(Page, CarriesThePositionTheResolvedMovesAndTheirTexts) {
  Problem problem = test::ProblemFromSfen(kStart);
  problem.moveCount = 3;
  OnePage p;
  p.Begin(problem, 12);
  p.Line("24飛/");
  p.Line("同玉23金まで3手詰");  // 同 refers to the line before
  p.End();
  EXPECT_EQ(p.line.rfind("[12,\"9/9/8k/9/9/9/9/9/9 b RG 1\",3,", 0), 0u) << p.line;
  // Each move as USI and as KI2 text, then the text past the moves and what follows the last.
  EXPECT_TRUE(p.Has(",\"R*2d 24飛 1c2d 同玉 G*2c 23金\",\"\",\"まで3手詰\",1,[]]")) << p.line;
}

TEST(Page, AProblemWithoutSolutionLines) {
  for (const bool withSolutions : {true, false}) {
    SCOPED_TRACE(withSolutions);
    OnePage p;
    p.Begin(test::ProblemFromSfen(kStart), 10000, withSolutions);
    p.End();
    EXPECT_EQ(p.line.rfind("[10000,\"9/9/8k/9/9/9/9/9/9 b RG 1\",", 0), 0u) << p.line;
    // 0: no solution lines (手順なし); -1: a run without a solution file, which shows no solution at all.
    EXPECT_TRUE(p.Has(withSolutions ? ",\"\",\"\",\"\",0,[]]" : ",\"\",\"\",\"\",-1,[]]")) << p.line;
  }
}

TEST(Page, AMoveThatDoesNotResolveEndsTheStepsAndTheSourceTextFromItOnIsShown) {
  OnePage p;
  p.Begin(test::ProblemFromSfen(kStart));
  p.Line("24飛同玉22角/");  // no bishop in hand
  p.Line("同玉12金まで5手詰");
  p.End();
  EXPECT_TRUE(p.Has(",\"R*2d 24飛 1c2d 同玉\",\"22角/ 同玉12金まで5手詰\",\"\",1,[]]")) << p.line;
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
    EXPECT_EQ(p.line.rfind(std::string("[1,\"") + c.sfen + "\",", 0), 0u) << p.line;
    // The fault, then no move resolved and the whole text kept.
    EXPECT_TRUE(p.Has(std::string(",\"") + c.fault + "\",\"\",\"24飛/\",\"\",1,[]]")) << p.line;
  }
}

TEST(Page, TheDateAsTheFileGivesItAndItsYearForTheFilter) {
  static const struct {
    const char* date;
    const char* data;  // year, shown text
  } kCases[] = {
      {"195806", ",1958,\"1958年6月\","},
      {"200208", ",2002,\"200208\","},  // the file shows it as it stands; the year still filters
      {"S33   ", ",0,\"S33\","},
      {"      ", ",0,\"\","},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.date);
    Problem problem = test::ProblemFromSfen(kStart);
    Copy(problem.date, sizeof problem.date, c.date);
    OnePage p;
    p.Begin(problem);
    p.End();
    EXPECT_TRUE(p.Has(c.data)) << p.line;
  }
}

// The page goes to its sink as it is made: each line's moves are there as
// soon as the line is read, so that no problem is held whole; and what a sink
// receives is the page a held one gives.
TEST(Page, StreamsEachLinesMovesToItsSinkAsTheLineIsRead) {
  static const struct {
    const char* line;
    const char* written;  // what the sink has received last
  } kCases[] = {
      {"24飛/", "R*2d 24飛"},
      {"同玉/", " 1c2d 同玉"},
      {"22角/", "\",\"22角/"},  // no bishop in hand: the moves end, the source text begins
      {"同玉まで5手詰", "同玉まで5手詰"},
  };
  StringConsole sink;
  html::Page streamed("tsume", sink);
  html::Page held("tsume");
  Replay replay{{.ki2 = true}};
  const Problem problem = test::ProblemFromSfen(kStart);
  replay.Begin(problem);
  streamed.BeginProblem(problem, replay, 1, true);
  held.BeginProblem(problem, replay, 1, true);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::string text = Sjis(c.line);
    replay.PlayLine(text);
    streamed.AddLine(text, replay);
    held.AddLine(text, replay);
    const std::string written = c.written;  // the page is UTF-8
    ASSERT_GE(sink.text.size(), written.size());
    EXPECT_EQ(sink.text.substr(sink.text.size() - written.size()), written);
  }
  for (html::Page* page : {&streamed, &held}) {
    page->AddVerdict("検査", Sjis("正しい手順です"), true);
    page->EndProblem();
    page->Finish();
  }
  EXPECT_EQ(sink.text, held.Held());
  EXPECT_TRUE(held.Held().size() > sink.text.size() / 2 && held.Held().find("</html>") != std::string::npos);
}

// With --solve the solver's verdict comes after the problem is read, from
// another thread, while the next problems are read: each problem kept
// pending for it and put on the page in turn gives the page that the verdict
// given before the problem's end gives: the verdict before the check's,
// every problem in order, a long one (spilled to its file) whole.
TEST(Page, PendingProblemsTakeTheirLateVerdictsWhereAnEarlyOneGoes) {
  const Problem good = test::ProblemFromSfen(kStart);
  const Problem noKing = test::ProblemFromSfen("9/9/9/9/9/9/9/9/9 b RG 1");
  struct Case {
    const Problem* problem;
    std::vector<std::string> lines;  // UTF-8
    const char* check;               // the check's verdict, if any
    bool sound;
  };
  std::vector<std::string> longLines = {"24飛同玉22角/"};
  longLines.resize(20000, "同玉12金/");  // some 200 KB of source text past the moves
  const Case cases[] = {
      {&good, {"24飛同玉/", "23金まで3手詰"}, "正しい手順です（3手詰）", true},
      {&good, {}, nullptr, false},
      {&noKing, {"24飛/"}, nullptr, false},
      {&good, longLines, "指せない手です", false},
      {&noKing, {}, "局面が正しくありません", false},
      {&good, {"24飛同玉22角/", "同玉12金まで5手詰"}, nullptr, true},
  };
  constexpr std::size_t kCount = std::size(cases);
  for (const bool withSolutions : {true, false}) {
    SCOPED_TRACE(withSolutions);
    html::Page early{"tsume"}, late{"tsume"};
    Replay earlyReplay{{.ki2 = true}}, lateReplay{{.ki2 = true}};
    std::vector<html::Page::Pending> pending(kCount);
    // early: the solver's verdict given before the check's, as the run gave
    // it when the problems were solved as they were read.
    const auto read = [withSolutions](html::Page& page, Replay& replay, const Case& c, int number,
                                      html::Page::Pending* to, const std::string* early) {
      replay.Begin(*c.problem);
      page.BeginProblem(*c.problem, replay, number, withSolutions, to);
      for (const std::string& line : c.lines) {
        const std::string text = Sjis(line.c_str());
        replay.PlayLine(text);
        page.AddLine(text, replay);
      }
      if (early) page.AddVerdict("解図", *early, c.sound);
      if (c.check) page.AddVerdict("検査", Sjis(c.check), c.sound);
      page.EndProblem();
    };
    const auto verdict = [](std::size_t number) {
      return Sjis("3手詰　完全　▲24飛 #") + std::to_string(number);
    };
    std::thread putting;
    for (std::size_t i = 0; i < kCount; ++i) {
      const int number = static_cast<int>(i) + 1;
      const std::string solved = verdict(i + 1);
      read(early, earlyReplay, cases[i], number, nullptr, &solved);
      // The last problem goes on the page while this one is read.
      if (i > 0)
        putting = std::thread([&late, &pending, &cases, &verdict, i] {
          late.AddPending(pending[i - 1], "解図", verdict(i), cases[i - 1].sound);
        });
      read(late, lateReplay, cases[i], number, &pending[i], nullptr);
      if (putting.joinable()) putting.join();
    }
    late.AddPending(pending.back(), "解図", verdict(kCount), cases[kCount - 1].sound);
    early.Finish();
    late.Finish();
    const std::string& page = early.Held();
    EXPECT_EQ(late.Held(), page);
    // Each solver's verdict once, in problem order, the check's behind it.
    std::size_t at = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
      const std::string v = std::string("[\"解図\",") + (cases[i].sound ? "1" : "0") +
                            ",\"3手詰　完全\",\"3手詰　完全　▲24飛 #" + std::to_string(i + 1) + "\"]";
      const std::size_t found = page.find(v, at);
      ASSERT_NE(found, std::string::npos) << v;
      at = found + v.size();
      const std::string next = cases[i].check ? ",[\"検査\"" : "]]\n";
      EXPECT_EQ(page.compare(at, next.size(), next), 0) << v;
    }
    EXPECT_GT(page.size(), 200'000u);
  }
}

}  // namespace
}  // namespace ranzo
