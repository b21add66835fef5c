#include "judge/check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "shogi/sfen.h"
#include "solution/translator.h"
#include "support/record_builder.h"

namespace ranzo {
namespace {

using test::Sjis;

// The problem's verdict, its line printed as a run prints it; nothing where
// it had no solution lines.
void PrintEnd(SolutionChecker& checker, Console& console) {
  if (const std::optional<CheckVerdict> verdict = checker.EndProblem()) PrintCheckLine(console, *verdict);
}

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

// Plays the case's lines through checker, up to the problem's end.
void Feed(const CheckCase& c, SolutionChecker& checker) {
  Problem problem = test::ProblemFromSfen(c.sfen);
  problem.moveCount = c.moveCount;
  Replay replay;
  replay.Begin(problem);
  checker.BeginProblem(problem, 1, replay);
  MoveTranslator translator;
  StringConsole ignored;
  for (const char* line : c.lines) {
    std::string text = Sjis(line);
    const std::string_view translated = translator.Translate(text.data(), ignored);
    replay.PlayLine(text.c_str());
    checker.OnFileLine(translated, replay);
  }
}

std::string Check(const CheckCase& c, SolutionChecker& checker) {
  Feed(c, checker);
  StringConsole console;
  PrintEnd(checker, console);
  return console.text;
}

// 22金 同金 同飛成 mates: the knight on 3四 guards 2二.
constexpr const char* kRookRecapture = "7gk/9/9/6N2/9/9/9/9/7R1 b G";

const CheckCase kCases[] = {
    {"sound", kGoldMate, 1, {"22金合まで1手詰\r\n"}, "：正しい手順です（1手詰）\n"},
    {"sound over two lines", kTwoGolds, 1, {"22金右/", "まで1手詰"}, "：正しい手順です（1手詰）\n"},
    {"not mate at the end", kGoldMate, 1, {"12金合まで1手詰"}, "：1手で終わり、詰んでいません\n"},
    {"not a check", kGoldMate, 1, {"55金まで1手詰"}, "：1手目 55金：王手になっていません\n"},
    {"no such move", kGoldMate, 1, {"22銀合まで1手詰"}, "：1手目 22銀打：指せない手です\n"},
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
    // The translation writes 同角成上成 for 同角上成: a KI2 reader takes no move from it.
    {"translation names no move",
     kTwoBishops,
     3,
     {"22銀合同金同角上成まで3手詰"},
     "：3手目 同角成上成：読めない指し手です（変換した手が手順と違います：3手目 同角成上成）\n"},
    {"the closing line's count differs",
     kGoldMate,
     1,
     {"22金まで3手詰"},
     "：1手で詰みますが、終わりの行の手数は3手です\n"},
    {"no defender's king",
     "9/9/9/9/9/9/9/9/9 b G",
     1,
     {"22金まで"},
     "：局面が正しくありません（玉方の玉がありません）\n"},
    {"sound with an implicit promotion",
     kRookRecapture,
     3,
     {"22金合同金同飛まで3手詰"},
     "：正しい手順です（3手詰）（成・不成を補った手：3手目）\n"},
    // A line's first 同 gets no 成 from the translation: the file's 同飛 gives no check.
    {"the file's move is another one",
     kRookRecapture,
     3,
     {"22金合同金/", "同飛まで3手詰"},
     "：3手目 同飛：王手になっていません（成・不成を補った手：3手目）（変換した手が手順と違います：3手目 "
     "同飛）\n"},
    {"a forced promotion left out",
     "7k1/8P/9/9/9/9/9/9/9 b G",
     1,
     {"11歩まで1手詰"},
     "：1手目 11歩：指せない手です（成・不成を補った手：1手目）（変換した手が手順と違います：1手目 11歩）\n"},
    {"a word order KI2 readers reject",
     "4k4/9/3GS4/9/9/9/9/9/9 b -",
     1,
     {"52銀成上まで1手詰"},
     "：1手目 52銀成上：読めない指し手です（変換した手が手順と違います：1手目 52銀成上）\n"},
    // The translation marks no move at a full-width square: readers may take
    // the text as a move, the check cannot pair it.
    {"a move without a turn mark",
     kGoldMate,
     1,
     {"２二金合まで1手詰"},
     "：1手目 ２二金打：読めない指し手です\n"},
    // 同飛 on rank 2 promotes by the old notation's rule: said in the report.
    {"implicit promotion",
     "7gk/9/9/9/9/9/9/9/7R1 b G",
     3,
     {"22金同金同飛まで3手詰"},
     "：3手で終わり、詰んでいません（成・不成を補った手：3手目）\n"},
};

// Problems with two faults: the first one found is reported. A board that
// cannot be played on comes first, then the moves in the order they are
// played, then the end: no mate, the record's count, the closing line's count.
const CheckCase kTwoFaults[] = {
    {"no check, then an unreadable move",
     kGoldMate,
     3,
     {"55金2x玉まで3手詰"},
     "：1手目 55金：王手になっていません\n"},
    {"no check, then an unreadable move on the next line",
     kGoldMate,
     3,
     {"55金/", "2x玉まで3手詰"},
     "：1手目 55金：王手になっていません\n"},
    {"no such move, and the closing line's count differs",
     kGoldMate,
     1,
     {"22銀合まで3手詰"},
     "：1手目 22銀打：指せない手です\n"},
    {"not mate, and both counts differ",
     kGoldMate,
     3,
     {"12金合まで5手詰"},
     "：1手で終わり、詰んでいません\n"},
    {"the record's count differs, and the closing line's",
     kGoldMate,
     3,
     {"22金合まで5手詰"},
     "：1手で詰みますが、手数は3手です\n"},
    {"a board in check, and an unreadable move",
     "6nkl/9/7R1/9/9/9/9/9/9 b G",
     1,
     {"2x金まで"},
     "：局面が正しくありません（玉方に王手がかかっています）\n"},
};

// Control bytes of the file are shown as "?", never sent to the terminal.
const CheckCase kControlBytes[] = {
    {"an ESC in a move", kGoldMate, 1, {"2\x1B金まで"}, "：1手目 2?金：読めない指し手です\n"},
    {"a DEL and a BEL in a move", kGoldMate, 1, {"2\x7F金\a/"}, "：1手目 2?金?：読めない指し手です\n"},
};

// Every table of a problem and its line.
const std::span<const CheckCase> kTables[] = {kCases, kTwoFaults, kControlBytes};

TEST(SolutionCheck, FirstFaultOfEachKind) {
  for (const std::span<const CheckCase> cases : kTables) {
    for (const CheckCase& c : cases) {
      SCOPED_TRACE(c.what);
      SolutionChecker checker;
      EXPECT_EQ(Check(c, checker), Sjis(std::string("検査 0001") + c.expected));
    }
  }
}

// The verdict comes as data: the page's text is the line behind "検査 0001："
// without its line end, and the verdict is sound where the summary lists no
// problem.
TEST(SolutionCheck, TheVerdictIsDataItsTextsMadeFromIt) {
  for (const std::span<const CheckCase> cases : kTables) {
    for (const CheckCase& c : cases) {
      SCOPED_TRACE(c.what);
      SolutionChecker checker;
      Feed(c, checker);
      const std::optional<CheckVerdict> verdict = checker.EndProblem();
      ASSERT_TRUE(verdict.has_value());
      EXPECT_EQ(verdict->number, 1);
      const std::string line = Sjis(c.expected);
      const std::string colon = Sjis("：");
      ASSERT_TRUE(line.starts_with(colon) && line.ends_with("\n"));
      StringConsole text;
      PutCheckText(text, *verdict);
      EXPECT_EQ(text.text, line.substr(colon.size(), line.size() - colon.size() - 1));
      EXPECT_EQ(verdict->Sound(), checker.Unsound().empty());
      StringConsole printed;
      PrintCheckLine(printed, *verdict);
      EXPECT_EQ(printed.text, Sjis("検査 0001") + line);
    }
  }
}

// The translation puts the ending's line end behind a lone lead byte: the
// move ends there, and the report stays one line.
TEST(SolutionCheck, ALoneLeadByteEndsItsMoveAtTheLineEnd) {
  SolutionChecker checker;
  Problem problem = test::ProblemFromSfen(kGoldMate);
  problem.moveCount = 1;
  Replay replay;
  replay.Begin(problem);
  checker.BeginProblem(problem, 1, replay);
  MoveTranslator translator;
  StringConsole ignored;
  std::string text = "1\x8b" + Sjis("まで");
  const std::string_view translated = translator.Translate(text.data(), ignored);
  ASSERT_NE(translated.find('\n'), std::string_view::npos);
  replay.PlayLine(text.c_str());
  checker.OnFileLine(translated, replay);
  StringConsole console;
  PrintEnd(checker, console);
  EXPECT_EQ(console.text, Sjis("検査 0001：1手目 1") + "\x8b" + Sjis("：読めない指し手です\n"));
}

// What readers take from the file that the moves alone do not show: the
// closing line's count however it is written, and a line that a turn mark
// does not begin (readers skip it).
TEST(SolutionCheck, ReadsTheFileAsReadersDo) {
  const CheckCase cases[] = {
      {"a full-width count",
       kGoldMate,
       1,
       {"22金合まで３手詰"},
       "：1手で詰みますが、終わりの行の手数は3手です\n"},
      {"a count in kanji",
       kGoldMate,
       1,
       {"22金合まで十七手詰"},
       "：1手で詰みますが、終わりの行の手数は17手です\n"},
      {"a comma before it",
       kGoldMate,
       1,
       {"22金合まで、3手詰"},
       "：1手で詰みますが、終わりの行の手数は3手です\n"},
      {"the right count", kGoldMate, 1, {"22金合まで一手詰"}, "：正しい手順です（1手詰）\n"},
      {"text before the first mark", kGoldMate, 1, {"注22金合まで1手詰"}, "：1手目 注：読めない指し手です\n"},
      // Spaces do not hide the line from readers; the source's text before the
      // square is no move, hence the warning.
      {"spaces before it",
       kGoldMate,
       1,
       {"　22金合まで1手詰"},
       "：正しい手順です（1手詰）（変換した手が手順と違います：1手目 22金打）\n"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    SolutionChecker checker;
    EXPECT_EQ(Check(c, checker), Sjis(std::string("検査 0001") + c.expected));
  }
}

// A line break in a text field gives the file's header lines of its own
// (a hand line, a move, a side to move) that readers take as they stand.
TEST(SolutionCheck, ALineBreakInAFieldIsABadPosition) {
  Problem problem = test::ProblemFromSfen(kGoldMate);
  problem.moveCount = 1;
  const std::string remarks = std::string(1, '\n').append(Sjis("後手の持駒：歩"));
  std::snprintf(problem.remarks, sizeof problem.remarks, "%s", remarks.c_str());
  SolutionChecker checker;
  Replay replay;
  replay.Begin(problem);
  checker.BeginProblem(problem, 1, replay);
  MoveTranslator translator;
  StringConsole ignored;
  std::string text = Sjis("22金合まで1手詰");
  const std::string_view translated = translator.Translate(text.data(), ignored);
  replay.PlayLine(text.c_str());
  checker.OnFileLine(translated, replay);
  StringConsole console;
  PrintEnd(checker, console);
  EXPECT_EQ(console.text, Sjis("検査 0001：局面が正しくありません（文字欄に改行があります）\n"));
}

TEST(SolutionCheck, NoLineNoReport) {
  SolutionChecker checker;
  const Problem problem = test::ProblemFromSfen(kGoldMate);
  Replay replay;
  replay.Begin(problem);
  checker.BeginProblem(problem, 7, replay);
  StringConsole console;
  PrintEnd(checker, console);
  EXPECT_EQ(console.text, "");
}

TEST(SolutionCheck, SummaryCountsEveryKindAndTheFaultsSetTheExitStatus) {
  SolutionChecker sound;
  Check(kCases[0], sound);
  Check(kCases[1], sound);
  EXPECT_FALSE(sound.FoundFaults());

  SolutionChecker checker;
  for (const CheckCase& c : kCases) Check(c, checker);
  EXPECT_TRUE(checker.FoundFaults());
  StringConsole console;
  checker.PrintSummary(console);
  EXPECT_EQ(console.text,
            Sjis("検査結果：正しい手順 3題、指せない手 3、決まらない手 1、読めない手 4、王手でない手 2、"
                 "詰んでいない 3、手数違い 1、終わりの行の手数違い 1、局面の誤り 2、変換の警告 4\n"));
}

}  // namespace
}  // namespace ranzo
