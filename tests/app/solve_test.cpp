#include "app/solve.h"

#include <gtest/gtest.h>

#include <cstdint>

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
    ProblemJudge(settings).Judge(whole, line);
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
  ProblemJudge(settings).Judge(whole, fresh);
  ProblemJudge judge(settings);
  judge.Judge(late, late1);
  judge.Judge(whole, whole1);
  judge.Judge(whole, whole2);
  EXPECT_NE(late1.text.find(test::Sjis("19手詰")), std::string::npos) << late1.text;
  EXPECT_EQ(whole1.text, fresh.text);
  EXPECT_EQ(whole2.text, fresh.text);
}

}  // namespace
}  // namespace ranzo
