#include "formats/formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "shogi/sfen.h"
#include "solution/setup.h"
#include "support/record_builder.h"

namespace ranzo::formats {
namespace {

// A game of a position and USI moves, stopped at a move when stopText is set.
struct Played {
  Problem problem;
  GameBuilder builder;
  const Game* game = nullptr;
};

// The problem's position, set up as the run sets it up.
void Begin(GameBuilder& builder, const Problem& problem) {
  shogi::Position start;
  SetUpPosition(problem, start);
  builder.Begin(problem, start);
}

void Play(Played& p, std::string_view sfen, const std::vector<std::string>& moves, int stopMove = 0,
          std::string_view stopText = {}) {
  p.problem = test::ProblemFromSfen(sfen);
  Begin(p.builder, p.problem);
  notation::LineWriter line(test::PositionFromSfen(sfen));
  for (const std::string& usi : moves) p.builder.Add(line.Write(test::UsiMove(line.Now(), usi)));
  if (stopMove != 0) p.builder.Stop(stopMove, stopText);
  p.builder.End(line.Now());
  p.game = &p.builder.Finish();
}

std::string Utf8(std::string_view sjis) {
  bool invalid = false;
  std::string text = ShiftJisToUtf8(sjis, &invalid);
  EXPECT_FALSE(invalid);
  return text;
}

// What follows marker in text.
std::string After(const std::string& text, std::string_view marker) {
  const std::size_t at = text.find(marker);
  EXPECT_NE(at, std::string::npos) << text;
  return at == std::string::npos ? "" : text.substr(at + marker.size());
}

// Each case's moves in every format: drops, 同, captures, promotions made and
// declined, a promoted silver's names, direction words, a mate, no mate, and a
// move that did not resolve.
TEST(Formats, TheMovesOfEachFormat) {
  struct Case {
    const char* name;
    const char* sfen;
    std::vector<std::string> moves;
    int stopMove;
    const char* stopText;  // Shift_JIS
    const char* kif;       // behind the moves' header line
    const char* csa;       // behind the line of the side to move
    const char* jkf;       // behind "moves":
    const char* sfenLine;
  };
  const Case cases[] = {
      {"a drop that mates",
       "8k/9/8P/9/9/9/9/9/9 b G 1",
       {"G*1b"},
       0,
       "",
       "   1 １二金打\n   2 詰み\nまで1手で詰み\n",
       "'*手数：0\n"
       "+0012KI\n%TSUMI\n",
       R"([{},{"move":{"color":0,"to":{"x":1,"y":2},"piece":"KI"}},{"special":"TSUMI"}]})"
       "\n",
       "sfen 8k/9/8P/9/9/9/9/9/9 b G 1 moves G*1b"},
      {"same, captures, a promotion and the word 上",
       "6Bgk/9/8B/9/9/9/9/9/9 b S 1",
       {"S*2b", "2a2b", "1c2b+"},
       0,
       "",
       "   1 ２二銀打\n   2 同　金(21)\n   3 同　角成(13)\n   4 詰み\nまで3手で詰み\n",
       "'*手数：0\n"
       "+0022GI\n-2122KI\n+1322UM\n%TSUMI\n",
       R"([{},{"move":{"color":0,"to":{"x":2,"y":2},"piece":"GI"}},)"
       R"({"move":{"color":1,"from":{"x":2,"y":1},"to":{"x":2,"y":2},"piece":"KI","same":true,"capture":"GI"}},)"
       R"({"move":{"color":0,"from":{"x":1,"y":3},"to":{"x":2,"y":2},"piece":"KA","same":true,"promote":true,"capture":"KI","relative":"U"}},)"
       R"({"special":"TSUMI"}]})"
       "\n",
       "sfen 6Bgk/9/8B/9/9/9/9/9/9 b S 1 moves S*2b 2a2b 1c2b+"},
      {"a promoted silver taken, a promotion declined, no mate",
       "8k/9/7+S1/6S2/9/9/9/9/9 b - 1",
       {"2c2b", "1a2b", "3d3c"},
       0,
       "",
       "   1 ２二成銀(23)\n   2 同　玉(11)\n   3 ３三銀(34)\n",
       "'*手数：0\n"
       "+2322NG\n-1122OU\n+3433GI\n",
       R"([{},{"move":{"color":0,"from":{"x":2,"y":3},"to":{"x":2,"y":2},"piece":"NG"}},)"
       R"({"move":{"color":1,"from":{"x":1,"y":1},"to":{"x":2,"y":2},"piece":"OU","same":true,"capture":"NG"}},)"
       R"({"move":{"color":0,"from":{"x":3,"y":4},"to":{"x":3,"y":3},"piece":"GI","promote":false}}]})"
       "\n",
       "sfen 8k/9/7+S1/6S2/9/9/9/9/9 b - 1 moves 2c2b 1a2b 3d3c"},
      {"the word 右, then a move that did not resolve",
       "7gk/9/6G1G/9/9/9/9/9/9 b - 1",
       {"1c2b"},
       2,
       "\x93\xAF\x8B\xE0",  // 同金
       "   1 ２二金(13)\n*2手目 同金：指し手が特定できません（この問題の手順はここまでです）\n",
       "'*手数：0\n"
       "+1322KI\n'*2手目 同金：指し手が特定できません（この問題の手順はここまでです）\n",
       R"([{},{"move":{"color":0,"from":{"x":1,"y":3},"to":{"x":2,"y":2},"piece":"KI","relative":"R"},)"
       R"("comments":["2手目 同金：指し手が特定できません（この問題の手順はここまでです）"]}]})"
       "\n",
       "sfen 7gk/9/6G1G/9/9/9/9/9/9 b - 1 moves 1c2b"},
      {"the first move did not resolve",
       "8k/9/8P/9/9/9/9/9/9 b G 1",
       {},
       1,
       "\x82\x51\x82\x51\x8B\xE0",  // ２２金
       "*1手目 ２２金：指し手が特定できません（この問題の手順はここまでです）\n",
       "'*手数：0\n"
       "'*1手目 ２２金：指し手が特定できません（この問題の手順はここまでです）\n",
       R"([{"comments":["1手目 ２２金：指し手が特定できません（この問題の手順はここまでです）"]}]})"
       "\n",
       "sfen 8k/9/8P/9/9/9/9/9/9 b G 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Played p;
    Play(p, c.sfen, c.moves, c.stopMove, c.stopText);
    std::string kif, csa, jkf, sfen;
    WriteKif(*p.game, kif);
    WriteCsa(*p.game, "SHIFT_JIS", csa);
    WriteJkf(*p.game, jkf);
    WriteSfenLine(*p.game, sfen);
    EXPECT_EQ(After(Utf8(kif), "手数----指手---------消費時間--\n"), c.kif);
    EXPECT_EQ(After(Utf8(csa), "\n+\n"), c.csa);
    EXPECT_EQ(After(jkf, "\"moves\":"), c.jkf);
    EXPECT_EQ(sfen, c.sfenLine);
  }
}

// The position: every square where each format puts it, both hands written
// out, counts up to 18, an empty hand.
TEST(Formats, ThePositionAndBothHands) {
  Played p;
  Play(p, "8k/+R8/9/9/9/9/9/9/8p b 2G10P 1", {});
  // The defender's hand as the problem holds it: everything else of the set.
  Problem& problem = p.problem;
  problem.hands[kDefender] = {};
  problem.hands[kDefender][kPawn] = 7;
  problem.hands[kDefender][kLance] = 4;
  problem.hands[kDefender][kRook] = 1;
  Begin(p.builder, problem);
  const Game& game = p.builder.Finish();
  std::string kif, csa, jkf;
  WriteKif(game, kif);
  WriteCsa(game, "UTF-8", csa);
  WriteJkf(game, jkf);
  const std::string k = Utf8(kif);
  EXPECT_NE(k.find("後手の持駒：飛　香四　歩七　\n"), std::string::npos) << k;
  EXPECT_NE(k.find("先手の持駒：金二　歩十　\n"), std::string::npos) << k;
  EXPECT_NE(k.find("| ・ ・ ・ ・ ・ ・ ・ ・v玉|一\n| 龍 ・ ・ ・ ・ ・ ・ ・ ・|二\n"), std::string::npos)
      << k;
  EXPECT_NE(k.find("| ・ ・ ・ ・ ・ ・ ・ ・v歩|九\n"), std::string::npos) << k;
  EXPECT_EQ(csa.substr(0, csa.find('\n')), "'CSA encoding=UTF-8");
  // V2.2: the readers that know 2.x alone refuse a V3.0 line.
  EXPECT_EQ(csa.substr(csa.find('\n') + 1, 5), "V2.2\n");
  EXPECT_NE(csa.find("\nP1 *  *  *  *  *  *  *  * -OU\nP2+RY *  *  *  *  *  *  *  * \n"), std::string::npos)
      << csa;
  EXPECT_NE(csa.find("\nP9 *  *  *  *  *  *  *  * -FU\n"), std::string::npos) << csa;
  EXPECT_NE(csa.find("\nP+00KI00KI00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU\n"
                     "P-00HI00KY00KY00KY00KY00FU00FU00FU00FU00FU00FU00FU\n+\n"),
            std::string::npos)
      << csa;
  // board[x-1][y-1]: file 1 first, rank 1 first in each file.
  EXPECT_NE(jkf.find(R"("board":[[{"color":1,"kind":"OU"},{},{},{},{},{},{},{},{"color":1,"kind":"FU"}],)"),
            std::string::npos)
      << jkf;
  EXPECT_NE(jkf.find(R"(,[{},{"color":0,"kind":"RY"},{},{},{},{},{},{},{}]],"color":0,)"), std::string::npos)
      << jkf;
  EXPECT_NE(jkf.find(R"("hands":[{"FU":10,"KY":0,"KE":0,"GI":0,"KI":2,"KA":0,"HI":0},)"
                     R"({"FU":7,"KY":4,"KE":0,"GI":0,"KI":0,"KA":0,"HI":1}])"),
            std::string::npos)
      << jkf;

  std::string none;
  problem.hands[kDefender] = {};
  Begin(p.builder, problem);
  WriteKif(p.builder.Finish(), none);
  EXPECT_NE(Utf8(none).find("後手の持駒：なし\n"), std::string::npos);
}

// Hand counts in KIF: the kanji the readers take up to 19, a damaged count
// beyond in ASCII, as the problem file has it.
TEST(Formats, KifHandCounts) {
  const std::pair<int, const char*> cases[] = {{1, "歩　"},      {2, "歩二　"},    {10, "歩十　"},
                                               {11, "歩十一　"}, {18, "歩十八　"}, {19, "歩十九　"},
                                               {194, "歩194　"}};
  for (const auto& [count, written] : cases) {
    SCOPED_TRACE(count);
    Problem problem = test::ProblemFromSfen("8k/9/9/9/9/9/9/9/9 b - 1");
    problem.hands[kAttacker][kPawn] = count;
    GameBuilder builder;
    Begin(builder, problem);
    std::string kif;
    WriteKif(builder.Finish(), kif);
    EXPECT_NE(Utf8(kif).find(std::string("先手の持駒：") + written + "\n"), std::string::npos) << Utf8(kif);
  }
}

// The record's texts: padding off, the page behind the magazine, the date
// as a year and a month, a line break made a space; JSON escapes.
TEST(Formats, TheRecordsTexts) {
  test::RecordBuilder record;
  record.Title(test::Sjis("雪の朝")).Author("a\"b\\c").Magazine(test::Sjis("詰将棋研究")).Page("12");
  record.Date("199004").Remarks("x\ny").MoveCount("003").Completeness('1').Classification('2');
  Problem problem;
  StringConsole console;
  DecodeProblemRecord(record.Record(), "db", 7, problem, console);
  std::vector<std::string> items;
  for (const auto& [label, value] : HeaderItems(problem))
    items.push_back(Utf8(std::string(label) + "=" + value));
  const std::vector<std::string> expected = {"作品番号=db 0007",      "作品名=雪の朝",         "作者=a\"b\\c",
                                             "発表誌=詰将棋研究 P12", "発表年月=1990年4月",    "手数=3",
                                             "完全性=余早詰",         "分類=実戦型（21桂型）", "備考=x y"};
  EXPECT_EQ(items, expected);
  GameBuilder builder;
  Begin(builder, problem);
  std::string jkf;
  WriteJkf(builder.Finish(), jkf);
  EXPECT_NE(jkf.find(R"("作者":"a\"b\\c")"), std::string::npos) << jkf;
}

// Control bytes of the record's texts and of a move text that did not resolve
// become spaces in KIF, CSA and JKF: none reaches a file but the line ends.
TEST(Formats, ControlBytesBecomeSpaces) {
  const struct {
    const char* what;
    std::string byte;
  } cases[] = {{"ESC", "\x1B"}, {"BEL", "\a"}, {"DEL", "\x7F"},
               {"TAB", "\t"},   {"CR", "\r"},  {"NUL+1", "\x01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::RecordBuilder record;
    record.Title("t" + c.byte + "x").Author("a" + c.byte + "b").Remarks("r" + c.byte + "s");
    Played p;
    StringConsole console;
    DecodeProblemRecord(record.Record(), "db", 1, p.problem, console);
    Begin(p.builder, p.problem);
    p.builder.Stop(1, "22" + c.byte + "x");
    const Game& game = p.builder.Finish();
    std::string kif, csa, jkf;
    WriteKif(game, kif);
    WriteCsa(game, "SHIFT_JIS", csa);
    WriteJkf(game, jkf);
    for (const std::string* out : {&kif, &csa, &jkf}) {
      for (const char b : *out)
        EXPECT_TRUE(b == '\n' || (static_cast<unsigned char>(b) >= 0x20 && b != 0x7F)) << *out;
      for (const char* text : {"t x", "a b", "r s", "22 x"})
        EXPECT_NE(out->find(text), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace ranzo::formats
