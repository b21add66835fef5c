/*
 * Feeds argument lists to ReadCommandLine and checks what it returns without starting a
 * conversion. Both tests go through Read, which sets up the argument array. The first covers
 * readings that stop or reach the names, comparing the stop, the message and the index of the
 * first name; the second covers the option fields and their defaults. Expected messages stand in
 * UTF-8 and pass through Sjis before the comparison.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/record_builder.h"

namespace ranzo {
namespace {

using test::Sjis;

// The program name takes index 0, so the arguments count from 1. The array only borrows the
// characters of args, which must stay alive during the call.
CommandLine Read(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"ranzo32"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text.append(text.empty() ? "" : " ").append(a);
  return text;
}

// Where the command line stops short of a run, why, with the message the
// console shows (UTF-8 here), and where the names begin.
TEST(CommandLine, StopsWithItsReason) {
  struct Case {
    std::vector<std::string> args;
    Stop stop;
    const char* message;
    // An index into argv: "--check tsume out" gives 2. When a value is refused it is the value's
    // own place, so "--nodes tsume" gives 2, because tsume was taken as the number.
    int first;
  };
  const Case cases[] = {
      {{}, Stop::kNoName, "", 1},
      {{"--check"}, Stop::kNoName, "", 2},
      {{"--"}, Stop::kNoName, "", 2},
      {{"-h", "tsume"}, Stop::kHelp, "", 1},
      {{"--check", "--help"}, Stop::kHelp, "", 2},
      {{"--version", "--bogus"}, Stop::kVersion, "", 1},
      {{"--help=x"}, Stop::kUnknownOption, "--help=x", 1},
      {{"--check=1", "tsume"}, Stop::kUnknownOption, "--check=1", 1},
      {{"--bogus", "--version"}, Stop::kUnknownOption, "--bogus", 1},
      {{"tsume", "--check"}, Stop::kBadOption, "オプションはDIA名の前に置きます：--check\a\n", 1},
      {{"--jobs=0", "tsume"}, Stop::kBadOption, "--jobs は 1 から 256 までです：0\a\n", 1},
      {{"--nodes", "tsume"}, Stop::kBadOption, "--nodes は 1 から 1000000000000000 までです：tsume\a\n", 2},
      {{"--encoding", "sjis"}, Stop::kBadOption, "--encoding は utf-8 のどれかです：sjis\a\n", 2},
      {{"--hash"}, Stop::kBadOption, "--hash に値がありません。\a\n", 1},
      // A wrong value stops the reading before the format is looked at.
      {{"--format=kif", "--check", "--writers=9", "tsume"},
       Stop::kBadOption,
       "--writers は 1 から 4 までです：9\a\n",
       3},
      {{"--format=kif", "--check", "tsume"}, Stop::kFormatOnlyKi2, "", 3},
      {{"--format", "csa", "--standard"}, Stop::kFormatOnlyKi2, "", 4},
      {{"--format=kif", "--exact", "tsume", "--check"},
       Stop::kBadOption,
       "オプションはDIA名の前に置きます：--check\a\n",
       3},
      // Behind "--" an option is a name.
      {{"--", "--check"}, Stop::kNone, "", 2},
      {{"--check", "tsume", "out"}, Stop::kNone, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const CommandLine line = Read(c.args);
    EXPECT_EQ(line.stop, c.stop);
    EXPECT_EQ(line.message, Sjis(c.message));
    EXPECT_EQ(line.first, c.first);
  }
}

// Every option into its named field, in both spellings of a value.
TEST(CommandLine, ReadsEveryOption) {
  // No --format here: a format other than ki2 beside --check would stop the reading with
  // kFormatOnlyKi2.
  const CommandLine line = Read({"--check", "--exact", "--standard", "--html", "--sfen-list", "--quiet",
                                 "--encoding=UTF-8", "--writers", "2", "--solve", "--jobs=7", "--hash", "64",
                                 "--nodes=1000000000000000", "db", "out"});
  // The option fields below mean something only if the reading did not stop, so a failure ends the
  // test here.
  ASSERT_EQ(line.stop, Stop::kNone);
  const Options& o = line.options;
  EXPECT_TRUE(o.check && o.exact && o.standard && o.html && o.sfenList && o.quiet && o.utf8 && o.solve);
  EXPECT_EQ(o.format, Format::kKi2);
  EXPECT_EQ(o.writers, 2);
  EXPECT_EQ(o.jobs, 7);
  EXPECT_EQ(o.hashMb, 64);
  EXPECT_EQ(o.nodes, 1'000'000'000'000'000u);
  // Fourteen arguments come before db, as --writers and --hash each take a second one for their
  // value.
  EXPECT_EQ(line.first, 15);

  const Options plain = Read({"db"}).options;
  EXPECT_FALSE(plain.check || plain.exact || plain.standard || plain.html || plain.sfenList || plain.quiet ||
               plain.utf8 || plain.solve);
  // --writers accepts 1 to 4, so 0 stands apart from every value that can be given.
  EXPECT_EQ(plain.writers, 0);
  EXPECT_EQ(plain.jobs, 1);
  EXPECT_EQ(plain.hashMb, 256);
  EXPECT_EQ(plain.nodes, 10'000'000u);

  // Each format is read with no other option, in both spellings.
  for (const auto& [text, format] : {std::pair{"ki2", Format::kKi2}, std::pair{"kif", Format::kKif},
                                     std::pair{"csa", Format::kCsa}, std::pair{"jkf", Format::kJkf}}) {
    EXPECT_EQ(Read({std::string("--format=") + text, "db"}).options.format, format) << text;
    EXPECT_EQ(Read({"--format", text, "db"}).options.format, format) << text;
  }
}

}  // namespace
}  // namespace ranzo
