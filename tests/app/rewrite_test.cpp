#include "solution/rewrite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/conversion.h"
#include "common/sjis.h"
#include "shogi/sfen.h"
#include "solution/translator.h"
#include "support/record_builder.h"

namespace ranzo {
namespace {

using test::Sjis;

// Bishops on 3一 and 1三, the defender's gold and king on 2一 and 1一, a silver
// in hand: 22銀合同金同角上成 is a mate in three. The translation writes
// ▲22銀打▽同金▲同角成上成; written from the moves it is ▲22銀▽同金▲同角上成.
constexpr const char* kTwoBishops = "6Bgk/9/8B/9/9/9/9/9/9 b S";
constexpr const char* kBishopsLine = "22銀合同金同角上成まで3手詰\r\n";

struct Written {
  std::string lines;    // the solution lines as the problem file gets them, each ended by "\n"
  std::string console;  // what the rewriting printed (the translation's own lines left out)
};

// The solution lines of one problem, translated and handed on as the reader
// does: the move text as the translation left it (cut behind its closing
// phrase), and the translation.
Written Write(const Options& options, const Problem& problem, const std::vector<const char*>& lines) {
  SolutionLines handler(options);
  handler.BeginProblem(problem, 1);
  MoveTranslator translator;
  StringConsole translation, console;
  Written w;
  for (const char* line : lines) {
    std::string text = Sjis(line);
    const std::string_view translated = translator.Translate(text.data(), translation);
    w.lines.append(handler.OnSolutionLine(text.c_str(), translated, console)).push_back('\n');
  }
  w.console = console.text;
  return w;
}

Options Exact() {
  Options o;
  o.exact = true;
  return o;
}

// The defender's turn mark of the standard notation is △.
std::string Standard(const char* utf8) {
  std::string text = Sjis(utf8);
  for (std::size_t at; (at = text.find(sjis::kTurnDefender)) != std::string::npos;)
    text.replace(at, sjis::kTurnDefender.size(), sjis::kTurnDefenderStandard);
  return text;
}

// On a board the rules cannot play on, --exact resolves nothing: every line
// is written as the translation wrote it, and no move is reported as one
// that cannot be told apart. The sound board shows that the line would
// otherwise be rewritten.
TEST(ExactRewrite, BoardThatCannotBeSetUpKeepsTheTranslation) {
  const std::string translation = Sjis("▲22銀打▽同金▲同角成上成\nまで3手詰\n");
  struct Case {
    const char* what;
    std::function<void(Problem&)> damage;
  };
  const Case cases[] = {
      {"a second defender's king", [](Problem& p) { p.board[9][9] = kKing; }},
      {"code 13, which names no piece", [](Problem& p) { p.board[9][9] = 13; }},
      {"the attacker's flag and no piece", [](Problem& p) { p.board[9][9] = kAttackerFlag; }},
      {"a negative count in a hand", [](Problem& p) { p.hands[kAttacker][kPawn] = -1; }},
      {"no defender's king", [](Problem& p) { p.board[1][1] = kNoPiece; }},
      {"the defender in check", [](Problem& p) { p.board[1][2] = kAttackerFlag | kGold; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Problem problem = test::ProblemFromSfen(kTwoBishops);
    c.damage(problem);
    const Written w = Write(Exact(), problem, {kBishopsLine});
    EXPECT_EQ(w.lines, translation);
    EXPECT_EQ(w.console, "");
  }
  const Written sound = Write(Exact(), test::ProblemFromSfen(kTwoBishops), {kBishopsLine});
  EXPECT_EQ(sound.lines, Sjis("▲22銀▽同金▲同角上成\nまで3手詰\n"));
  EXPECT_EQ(sound.console, "");
}

// A square written full width (２二) is a move for the replay but gets no
// turn mark from the translation: the line has two marks for three moves, so
// the exact texts cannot be paired with the marks and the translation's text
// stays, with no report (every move resolved).
TEST(ExactRewrite, LineWhoseMarksAndMovesDifferInNumberKeepsTheTranslation) {
  const Problem problem = test::ProblemFromSfen(kTwoBishops);
  const char* line = "２二銀合同金同角上成まで3手詰\r\n";
  const Written exact = Write(Exact(), problem, {line});
  EXPECT_EQ(exact.lines, Sjis("２二銀打▲同金▽同角上成\nまで3手詰\n"));
  EXPECT_EQ(exact.console, "");

  Options both = Exact();
  both.standard = true;
  const Written standard = Write(both, problem, {line});
  EXPECT_EQ(standard.lines, Standard("２二銀打▲同金▽同角上成\nまで3手で詰み\n"));
  EXPECT_EQ(standard.console, "");
}

// 杏 圭 全 are the translation's names of the promoted lance, knight and
// silver; --standard writes them 成香 成桂 成銀, with or without --exact: from
// the translation's text when the line is not rewritten from its moves, and
// from the moves when it is.
TEST(StandardRewrite, OneCharacterPromotedPiecesAreWrittenInTwo) {
  // The defender's king on 9一 and gold on 5三; the attacker's 全 on 3四, 杏
  // on 5五, 圭 on 4六. 54金 and 同杏 put a promoted piece behind 同.
  constexpr const char* kPromoted = "k8/9/4g4/6+S2/4+L4/5+N3/9/9/9 b -";
  const char* line = "23全54金同杏92玉45圭/";
  const std::string standard = Standard("▲２三成銀▽５四金▲同成香▽９二玉▲４五成桂\n");
  Options alone;
  alone.standard = true;
  Options both = Exact();
  both.standard = true;
  Problem noKing = test::ProblemFromSfen(kPromoted);
  noKing.board[9][1] = kNoPiece;  // nothing is resolved: the translation's text is rewritten

  struct Case {
    const char* what;
    Options options;
    Problem problem;
    std::string lines;
  };
  const Case cases[] = {
      {"--standard", alone, test::ProblemFromSfen(kPromoted), standard},
      {"--standard --exact, from the moves", both, test::ProblemFromSfen(kPromoted), standard},
      {"--standard --exact, from the translation", both, noKing, standard},
      // --exact alone names the piece as the KI2 writer does, in two characters too.
      {"--exact", Exact(), test::ProblemFromSfen(kPromoted), Sjis("▲23成銀▽54金▲同成香▽92玉▲45成桂\n")},
      {"neither", Options{}, test::ProblemFromSfen(kPromoted), Sjis("▲23全▽54金▲同杏▽92玉▲45圭\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Written w = Write(c.options, c.problem, {line});
    EXPECT_EQ(w.lines, c.lines);
    EXPECT_EQ(w.console, "");
  }
}

// A lone Shift_JIS lead byte ends the move text: the move cannot be resolved,
// is reported with its bytes as they stand, and the line keeps the translation.
TEST(ExactRewrite, LoneLeadByteAtTheEndIsReportedAndKept) {
  const Written w = Write(Exact(), test::ProblemFromSfen("9/9/8k/9/9/9/9/9/9 b RG"), {"24飛同玉\x82"});
  EXPECT_EQ(w.lines, Sjis("▲24飛▽同玉\x82\n"));
  EXPECT_EQ(w.console, std::string(sjis::kExactPrefix) + Sjis("0001：2手目 同玉\x82") +
                           std::string(sjis::kExactUnresolved));
}

}  // namespace
}  // namespace ranzo
