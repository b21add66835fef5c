#include "app/conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ranzo {
namespace {

// What each option needs of the solution lines, decided in one place: the
// run, the solution lines' readers and the formats all go by it.
TEST(Needs, OfEachOption) {
  struct Case {
    std::vector<std::string> options;
    // replay, rewrite, check, given, moves, page, direct, moveTexts, ki2Body
    bool needs[9];
  };
  const Case cases[] = {
      {{}, {false, false, false, false, false, false, true, false, true}},
      {{"--check"}, {true, false, true, false, false, false, true, false, true}},
      {{"--exact"}, {true, true, false, false, false, false, true, true, true}},
      // --standard rewrites the text as the translation wrote it: no replay.
      {{"--standard"}, {false, true, false, false, false, false, true, false, true}},
      {{"--html"}, {true, false, false, false, false, true, true, true, true}},
      {{"--format=kif"}, {true, false, false, false, true, false, false, true, false}},
      {{"--sfen-list"}, {true, false, false, false, true, false, true, true, true}},
      {{"--encoding=utf-8"}, {false, false, false, false, false, false, false, false, true}},
      // --solve reads the given line as --check does; with --check, --check's reading is it.
      {{"--solve"}, {true, false, false, true, false, false, true, false, true}},
      {{"--check", "--solve"}, {true, false, true, false, false, false, true, false, true}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"ranzo32"};
    std::string shown;
    for (const std::string& o : c.options) argv.push_back(o.c_str()), shown.append(o).append(" ");
    argv.push_back("db");
    SCOPED_TRACE(shown);
    const CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(line.stop, Stop::kNone);
    const Options& options = line.options;
    const Needs n = NeedsOf(options);
    const bool got[9] = {n.replay, n.rewrite, n.check,     n.given,  n.moves,
                         n.page,   n.direct,  n.moveTexts, n.ki2Body};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], c.needs[i]) << i;
    EXPECT_EQ(n.Lines(), n.replay || n.rewrite);
    EXPECT_EQ(n.Lines(), options.check || options.exact || options.standard || options.html ||
                             options.solve || options.sfenList || options.format != Format::kKi2);
    // The lines' handler has what the needs say, and a game only where the moves are needed.
    SolutionLines lines(options);
    EXPECT_EQ(lines.Checker() != nullptr, n.check);
    EXPECT_EQ(lines.FinishGame() != nullptr, n.moves);
  }
}

}  // namespace
}  // namespace ranzo
