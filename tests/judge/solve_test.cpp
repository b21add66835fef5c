#include "judge/solve.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "common/utf8.h"
#include "shogi/sfen.h"
#include "support/record_builder.h"

namespace ranzo {
namespace {

// 将棋図巧 第5番, 21 plies; two moves on, 19 plies of the same set of pieces,
// found on the way to the first one's mate.
constexpr const char* kZuko5 = "n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P3gs2n2l16p";

SolveJob Job(const char* sfen, const char* moves, int number) {
  SolveJob job;
  const Problem problem = test::ProblemFromSfen(sfen);
  Replay replay;
  replay.Begin(problem);
  job.Set(problem, replay, number, {});
  for (const char* at = moves; *at;) {
    const char* end = at;
    while (*end && *end != ' ') ++end;
    const shogi::Move m =
        test::UsiMove(job.position, std::string_view(at, static_cast<std::size_t>(end - at)));
    job.position.Play(m);
    at = *end ? end + 1 : end;
  }
  return job;
}

void Print(Console& console, const SolveVerdict& verdict) {
  PrintSolveLine(console, verdict, notation::SquareStyle::kAscii);
}

// What one problem's search found is not used for another's: a verdict is
// the same after any problems as in a fresh run, also where the limit is
// reached (a table that kept what the first attempt found would get further
// the second time).
TEST(ProblemJudge, AVerdictDoesNotDependOnTheProblemsBefore) {
  const SolveJob late = Job(kZuko5, "B*6c 7d8d", 1);
  const SolveJob whole = Job(kZuko5, "", 2);
  // The most nodes with which a fresh judge leaves the verdict undecided.
  SolveSettings settings;
  settings.hashBytes = 16 << 20;
  const auto undecided = [&](std::uint64_t nodes) {
    settings.nodes = nodes;
    StringConsole line;
    Print(line, ProblemJudge(settings).Judge(whole));
    return line.text.find(test::Sjis("判定できません")) != std::string::npos;
  };
  std::uint64_t low = 1000, high = 2'000'000;
  ASSERT_TRUE(undecided(low));
  ASSERT_FALSE(undecided(high));
  while (high - low > 1 + low / 1000) {
    const std::uint64_t mid = (low + high) / 2;
    (undecided(mid) ? low : high) = mid;
  }
  settings.nodes = low;
  StringConsole fresh, late1, whole1, whole2;
  Print(fresh, ProblemJudge(settings).Judge(whole));
  ProblemJudge judge(settings);
  Print(late1, judge.Judge(late));
  Print(whole1, judge.Judge(whole));
  Print(whole2, judge.Judge(whole));
  EXPECT_NE(late1.text.find(test::Sjis("19手詰")), std::string::npos) << late1.text;
  EXPECT_EQ(whole1.text, fresh.text);
  EXPECT_EQ(whole2.text, fresh.text);
}

// The page's text of a verdict is its console line behind "解図 0001：",
// without the line end, whatever the verdict: made from the verdict, never
// cut from the printed line.
TEST(SolveVerdict, ThePagesTextIsTheLineBehindTheNumber) {
  struct Case {
    const char* what;
    const char* sfen;
    const char* moves;
    std::uint64_t nodes;
    SetupStatus setup;
    SolveKind kind;
    const char* text;  // the start of the text, UTF-8, the squares in ASCII
  };
  const Case cases[] = {
      {"頭金", "4k4/9/4P4/9/9/9/9/9/9 b G", "", 100'000, SetupStatus::kOk, SolveKind::kSound,
       "1手詰　完全　▲52金"},
      {"a silver left over", "4k4/9/4P4/9/9/9/9/9/9 b GS", "", 100'000, SetupStatus::kOk,
       SolveKind::kPiecesLeft, "1手詰　駒余り（銀1が余る）"},
      {"stopped at the limit", kZuko5, "", 1000, SetupStatus::kOk, SolveKind::kUndecided, "判定できません"},
      {"two kings", "4k4/9/4P4/9/9/9/9/9/9 b G", "", 100'000, SetupStatus::kExtraKing,
       SolveKind::kBadPosition, "局面が正しくないので解きません（玉が二枚以上あります）"},
  };
  SolveSettings settings;
  settings.hashBytes = 16 << 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.nodes = c.nodes;
    SolveJob job = Job(c.sfen, c.moves, 12);
    job.setup = c.setup;
    const SolveVerdict verdict = ProblemJudge(settings).Judge(job);
    EXPECT_EQ(verdict.Kind(), c.kind);
    EXPECT_EQ(verdict.Sound(), c.kind == SolveKind::kSound);
    for (const notation::SquareStyle style :
         {notation::SquareStyle::kAscii, notation::SquareStyle::kStandard}) {
      StringConsole line, text;
      PrintSolveLine(line, verdict, style);
      PutSolveText(text, verdict, style);
      EXPECT_EQ(line.text, test::Sjis("解図 0012：") + text.text + "\n");
      EXPECT_EQ(text.text.find('\n'), std::string::npos);
      if (style == notation::SquareStyle::kAscii) {
        EXPECT_EQ(text.text.rfind(test::Sjis(c.text), 0), 0u) << Utf8FromSjis(text.text);
      }
    }
  }
}

}  // namespace
}  // namespace ranzo
