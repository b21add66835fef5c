#include "app/check.h"

#include <gtest/gtest.h>

#include <vector>

#include "shogi/sfen.h"
#include "solution/translator.h"
#include "support/record_builder.h"

namespace ranzo {
namespace {

using test::Sjis;

// A one-move mate: 22金打. The defender's lance, king and knight on 1一 2一 3一.
constexpr const char* kGoldMate = "6nkl/9/7P1/9/9/9/9/9/9 b G";
// 22銀打 同金 同角上成: two bishops reach 2二, so the last move needs its 上.
constexpr const char* kTwoBishops = "6Bgk/9/8B/9/9/9/9/9/9 b S";
// Two golds reach 2二 from 3三 and 1三.
constexpr const char* kTwoGolds = "7nk/9/6G1G/9/9/9/9/9/9 b -";

struct CheckCase {
  const char* what;
  const char* sfen;
  int moveCount;
  std::vector<const char*> lines;  // move texts of the solution lines
  const char* expected;            // the problem's line, without its "検査 0001"
};

std::string Check(const CheckCase& c, SolutionChecker& checker) {
  Problem problem = test::ProblemFromSfen(c.sfen);
  problem.moveCount = c.moveCount;
  checker.BeginProblem(problem, 1);
  MoveTranslator translator;
  StringConsole ignored;
  for (const char* line : c.lines) {
    std::string text = Sjis(line);
    const std::string_view translated = translator.Translate(text.data(), ignored);
    checker.OnSolutionLine(text.c_str(), translated);
  }
  StringConsole console;
  checker.EndProblem(console);
  return console.text;
}

TEST(SolutionCheck, FirstFaultOfEachKind) {
  const CheckCase cases[] = {
      {"sound", kGoldMate, 1, {"22金合まで1手詰\r\n"}, "：正しい手順です（1手詰）\n"},
      {"sound over two lines", kTwoGolds, 1, {"22金右/", "まで1手詰"}, "：正しい手順です（1手詰）\n"},
      {"not mate at the end", kGoldMate, 1, {"12金合まで1手詰"}, "：1手で終わり、詰んでいません\n"},
      {"not a check", kGoldMate, 1, {"55金まで1手詰"}, "：1手目 55金：王手になっていません\n"},
      {"no such move", kGoldMate, 1, {"22銀合まで1手詰"}, "：1手目 22銀合：指せない手です\n"},
      {"a reply that is no move", kGoldMate, 3, {"22金同玉まで3手詰"}, "：2手目 同玉：指せない手です\n"},
      {"ambiguous", kTwoGolds, 1, {"22金まで1手詰"}, "：1手目 22金：手が一つに決まりません\n"},
      {"unreadable", kGoldMate, 1, {"2x金まで"}, "：1手目 2x金：読めない指し手です\n"},
      {"length differs", kGoldMate, 3, {"22金まで3手詰"}, "：1手で詰みますが、手数は3手です\n"},
      {"missing move", kTwoBishops, 3, {"22銀合同金まで3手詰"}, "：2手で終わり、詰んでいません\n"},
      {"the defender starts in check",
       "6nkl/9/7R1/9/9/9/9/9/9 b G",
       1,
       {"22金まで"},
       "：局面が正しくありません（玉方に王手がかかっています）\n"},
      // The translation writes 同角成上成 for 同角上成: that text names no move.
      {"translation names another move",
       kTwoBishops,
       3,
       {"22銀合同金同角上成まで3手詰"},
       "：正しい手順です（3手詰）（変換した手が手順と違います：3手目 同角成上成）\n"},
      // 同飛 on rank 2 promotes by the old notation's rule: said in the report.
      {"implicit promotion",
       "7gk/9/9/9/9/9/9/9/7R1 b G",
       3,
       {"22金同金同飛まで3手詰"},
       "：3手で終わり、詰んでいません（成・不成を補った手：3手目）\n"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    SolutionChecker checker;
    EXPECT_EQ(Check(c, checker), Sjis(std::string("検査 0001") + c.expected));
  }
}

TEST(SolutionCheck, NoLineNoReport) {
  SolutionChecker checker;
  checker.BeginProblem(test::ProblemFromSfen(kGoldMate), 7);
  StringConsole console;
  checker.EndProblem(console);
  EXPECT_EQ(console.text, "");
}

TEST(SolutionCheck, SummaryCountsEveryKind) {
  SolutionChecker checker;
  Check({"", kGoldMate, 1, {"22金合まで1手詰"}, ""}, checker);
  Check({"", kGoldMate, 1, {"22金合まで1手詰"}, ""}, checker);
  Check({"", kGoldMate, 1, {"55金まで1手詰"}, ""}, checker);
  Check({"", kTwoBishops, 3, {"22銀合同金同角上成まで3手詰"}, ""}, checker);
  StringConsole console;
  checker.PrintSummary(console);
  EXPECT_EQ(console.text,
            Sjis("検査結果：正しい手順 3題、指せない手 0、決まらない手 0、読めない手 0、王手でない手 1、"
                 "詰んでいない 0、手数違い 0、局面の誤り 0、変換の警告 1\n"));
}

}  // namespace
}  // namespace ranzo
