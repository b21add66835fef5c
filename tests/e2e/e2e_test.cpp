#include "support/e2e.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "support/problems.h"

namespace ranzo::test {
namespace {

TEST(EndToEnd, CommandLine) {
  const Scenario scenarios[] = {
      {"usage", {}, nullptr, {}},
      {"missing_database", {"nothere"}, nullptr, {}},
      {"empty_database", {"tsume"}, [](const fs::path& d) { WriteFile(d / "tsume.dia", ""); }, {}},
      // The derived names: database tsumeshogi, output base tsume.
      {"bod_run",
       {"tsumeshogi.dia"},
       [](const fs::path& d) {
         WriteRecords(d / "tsumeshogi.dia", {SpringProblem(), SnowProblem()});
       },
       {}},
      // The second argument is used unchanged; a third changes nothing.
      {"second_argument",
       {"tsume", "out.x", "ignored"},
       [](const fs::path& d) { WriteRecords(d / "tsume.dia", {SpringProblem()}); },
       {}},
      // A slash ends a folder: the five-byte cut is of the file's own name, base
      // name "data/tsume" (only the backslash did before, and it gave "data/").
      {"slash_base_name",
       {"data/tsumeshogi.dia"},
       [](const fs::path& d) { WriteRecords(d / "data" / "tsumeshogi.dia", {SpringProblem()}); },
       {}},
      // A dot in a folder is no extension, and "./" opens a database named like an option.
      {"slash_folders",
       {"./kifu.old/db/tsumeshogi.dia"},
       [](const fs::path& d) { WriteRecords(d / "kifu.old" / "db" / "tsumeshogi.dia", {SpringProblem()}); },
       {}},
      {"dot_slash_option_like_name",
       {"./--x"},
       [](const fs::path& d) { WriteRecords(d / "--x.dia", {SnowProblem()}); },
       {}},
      // On Linux a backslash is an ordinary byte of a file name; on Windows it
      // separates folders, and the same run reads shogi.dia of folder old.set.
      // The problem file lands in the current folder either way.
      {"backslash_name",
       {"old.set\\shogi"},
       [](const fs::path& d) { WriteRecords(d / "old.set\\shogi.dia", {SnowProblem()}); },
       {}},
      // A folder in place of the database is refused as an unreadable file.
      {"database_is_folder",
       {"tsume.dia"},
       [](const fs::path& d) { fs::create_directories(d / "tsume.dia"); },
       {}},
  };
  for (const Scenario& s : scenarios) RunScenario(s);
}

TEST(EndToEnd, DamagedRecords) {
  RecordBuilder mismatch = SpringProblem();
  mismatch.Hand("0010000002");  // stored total 2 for one gold
  RecordBuilder separators = SnowProblem();
  separators.Byte(19, '|').Byte(29, 'x').Byte(50, 0);  // two bad separators, then files 5..9 blank
  RecordBuilder moveCount = SpringProblem();
  moveCount.MoveCount(" 12").Byte(110, 0);  // every later text field blank
  RecordBuilder counts = SnowProblem();
  counts.Hand("00 0002 21")
      .Square(6, 6, 'a')
      .Square(7, 7, 'A');  // a space as the gold count, and a stored total that differs
  const Scenario s{
      "damaged_records",
      {"broken"},
      [=](const fs::path& d) {
        // The last 40 bytes are no record and are ignored without a message.
        WriteRecords(d / "broken.dia", {mismatch, separators, moveCount, counts}, std::string(40, 'j'));
      },
      {}};
  RunScenario(s);
}

// Writes records of random bytes (a fixed seed) and runs the converter on them:
// 3,177 problems, or 198 in the Windows build, where files are slow to create.
TEST(EndToEnd, RandomBytesConvertWithoutACrash) {
  TempDir dir;
  std::mt19937 random(20261218);
#ifdef _WIN32
  std::string bytes(1 << 16, '\0');
#else
  std::string bytes(1 << 20, '\0');
#endif
  for (char& c : bytes) c = static_cast<char>(random());
  WriteFile(dir.path() / "noise.dia", bytes);
  WriteFile(dir.path() / "noise.tjn", bytes.substr(0, 1 << 16));
  const RunResult r = RunIn(dir.path(), {"noise"});
  EXPECT_EQ(r.status, 0);
  const std::size_t records = bytes.size() / 330;
  std::size_t written = 0;
  const std::string announced = AsConsole(Sjis("を出力しました。\n"));
  for (std::size_t at = 0; (at = r.console.find(announced, at)) != std::string::npos; ++at) ++written;
  EXPECT_EQ(written, records);
  const auto file = [](std::size_t number) {
    const std::string digits = std::to_string(number);
    return "noise" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits + ".KI2";
  };
  EXPECT_TRUE(fs::exists(dir.path() / file(records)));
  EXPECT_FALSE(fs::exists(dir.path() / file(records + 1)));
}

TEST(EndToEnd, FiveDigitProblemNumbers) {
  RANZO_SKIP_ON_WINDOWS("10,000 problem files: a scale test of the Linux build");
  TempDir dir;
  std::string bytes;
  const std::string record = RecordBuilder().Bytes();
  for (int i = 0; i < 10000; ++i) bytes += record;
  WriteFile(dir.path() / "big.dia", bytes);
  const RunResult r = RunIn(dir.path(), {"big", "B"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(dir.path() / "B9999.BOD"));
  EXPECT_TRUE(fs::exists(dir.path() / "B10000.BOD"));
  const std::string first = Sjis("作品番号：big 10000\r\n");
  EXPECT_EQ(ReadFile(dir.path() / "B10000.BOD").substr(0, first.size()), first);
  EXPECT_NE(r.console.find(AsConsole(Sjis("B10000.BODを出力しました。\n"))), std::string::npos);
}

// The body fits, but the solution lines cannot follow it (the file size limit
// lies just behind the body): the problem is reported, never announced.
TEST(EndToEnd, FailedAppendIsReported) {
  RANZO_SKIP_ON_WINDOWS("needs a file size limit (RLIMIT_FSIZE)");
  TempDir plain;
  WriteRecords(plain.path() / "t.dia", {SpringProblem()});
  ASSERT_EQ(RunIn(plain.path(), {"t"}).status, 0);
  const auto bodySize = static_cast<long>(fs::file_size(plain.path() / "t0001.BOD"));

  TempDir dir;
  WriteRecords(dir.path() / "t.dia", {SpringProblem(), SpringProblem()});
  WriteFile(dir.path() / "t.tjn", Solutions({"1 22金合まで1手詰", "2 22金合まで1手詰"}));
  RunOptions limit;
  limit.fileSizeLimit = bodySize + 4;
  const RunResult r = RunIn(dir.path(), {"t"}, limit);
  EXPECT_EQ(r.status, 1);  // problem files left unwritten
  for (const char* name : {"t0001.KI2", "t0002.KI2"}) {
    EXPECT_NE(r.console.find(name + AsConsole(Sjis("が書けません。\a\n"))), std::string::npos) << r.console;
    EXPECT_EQ(r.console.find(name + Sjis("を出力しました。")), std::string::npos) << r.console;
  }
}

// Names longer than the old fixed buffers are taken whole, never cut.
TEST(EndToEnd, LongNamesAreAcceptedWhole) {
  TempDir dir;
  std::string folders;
  for (int i = 0; i < 8; ++i) folders += std::string(60, static_cast<char>('a' + i)) + "/";
  fs::create_directories(dir.path() / folders);
  const std::string db = folders + std::string(200, 'd');  // a database name of 688 bytes
  WriteRecords(dir.path() / (db + ".dia"), {SpringProblem()});
  const std::string base = folders + std::string(100, 'o');  // a problem file name of 596 bytes
  const RunResult r = RunIn(dir.path(), {db + ".dia", base});
  EXPECT_EQ(r.status, 0);
  const std::string body = ReadFile(dir.path() / (base + "0001.BOD"));
  EXPECT_EQ(body.substr(0, body.find('\r')), Sjis("作品番号：") + db + " 0001");
  EXPECT_NE(r.console.find(base + "0001.BOD" + AsConsole(Sjis("を出力しました。\n"))), std::string::npos);
}

Scenario WithSolutions(const std::string& name, int records, const std::string& tjn) {
  return {name,
          {"tsume"},
          [records, tjn](const fs::path& d) {
            std::vector<RecordBuilder> all;
            all.reserve(records);
            for (int i = 0; i < records; ++i) all.push_back(i % 2 == 0 ? SpringProblem() : SnowProblem());
            WriteRecords(d / "tsume.dia", all);
            WriteFile(d / "tsume.tjn", tjn);
          },
          {}};
}

// A line of exactly n bytes, line end included: "1 " and moves up to the end.
std::string LongLine(std::size_t n, const char* closing) {
  std::string line = "1 ";
  const std::string tail = Sjis(closing) + "\r\n";
  while (line.size() + 8 + tail.size() <= n) line += Sjis("24飛同玉");
  while (line.size() + tail.size() < n) line += "x";
  return line + tail;
}

TEST(EndToEnd, SolutionFile) {
  const Scenario scenarios[] = {
      // The run of the overview: two problems, both with their solutions.
      WithSolutions("typical", 2,
                    Solutions({"1 22金合まで1手詰", "2 33角成同玉23飛/", "2 12玉13飛同玉同飛まで5手詰"})),
      WithSolutions("starts_at_3", 3, Solutions({"3 22金合まで1手詰"})),
      // Problem 1 has no closing line: its lines, then the mark; line 2 serves problem 2.
      WithSolutions("no_closing_line", 2, Solutions({"1 24飛同玉23金/", "2 22金合まで1手詰"})),
      // A heading above the first numbered line, an empty line behind a closing
      // line, a repeated number and lines out of order are dropped; the rest
      // of the file still reaches its problems.
      WithSolutions(
          "stale_lines", 4,
          Solutions({"詰将棋 解答集", "1 22金合まで1手詰", "", "2 24飛同玉/", "2 23金まで3手詰",
                     "1 22金合まで1手詰", "4 22金まで1手詰", "3 22金合まで1手詰", "4 13角まで1手詰"})),
      // A line without a space ends the problem's lines, without the mark.
      WithSolutions("line_without_space", 2, Solutions({"1", "1 22金合まで1手詰", "2 22金合まで1手詰"})),
      // A line of 1,200 bytes is read whole: problem 1 gets all of its moves
      // and its closing phrase; problem 2 its own line.
      WithSolutions("long_line", 2, LongLine(1200, " まで99手詰") + Solutions({"2 22金合まで1手詰"})),
      // A closing line of over 999 bytes closes its problem, the next problem's line follows.
      WithSolutions("long_closing_line", 2,
                    "1 " + Sjis("22金合まで1手詰") + std::string(1100, ' ') + "\r\n" +
                        Solutions({"2 22金合まで1手詰"})),
      // 300 moves on one line, then problems 2 and 3: each problem its own lines.
      WithSolutions(
          "long_line_of_moves", 3,
          "1 " +
              [] {
                std::string moves;
                for (int i = 0; i < 300; ++i) moves += Sjis("12銀");
                return moves;
              }() +
              Sjis("まで1手詰") + "\r\n" + Solutions({"2 22金合まで1手詰", "3 22金合まで1手詰"})),
      // A line over 1 MiB is left out whole and said; the problems behind it
      // keep their lines.
      WithSolutions("line_too_long", 3,
                    Solutions({"1 22金合まで1手詰"}) + "2 " + std::string(std::size_t{1} << 20, 'x') +
                        "\r\n" + Solutions({"3 22金合まで1手詰"})),
      // Carriage returns alone end lines too, as on old Macs.
      WithSolutions(
          "cr_line_ends", 2,
          Solutions({"1 22金合まで1手詰", "2 33角成同玉", "2 23飛/", "2 12玉13飛同玉同飛まで5手詰"}, "\r")),
      WithSolutions(
          "lf_line_ends", 2,
          Solutions({"1 22金合まで1手詰", "2 33角成同玉", "2 23飛/", "2 12玉13飛同玉同飛まで5手詰"}, "\n")),
      WithSolutions(
          "crlf_line_ends", 2,
          Solutions({"1 22金合まで1手詰", "2 33角成同玉", "2 23飛/", "2 12玉13飛同玉同飛まで5手詰"})),
      // The solution file ends before the database: no lines and no mark.
      WithSolutions("solutions_end_early", 3, Solutions({"1 22金合まで1手詰"})),
      // Problem files that cannot be written: the lines are still read, in step.
      {"unwritable_ki2",
       {"tsume", "nowhere/p"},
       [](const fs::path& d) {
         WriteRecords(d / "tsume.dia", {SpringProblem(), SnowProblem()});
         WriteFile(d / "tsume.tjn", Solutions({"1 24飛13玉同飛まで3手詰", "2 22金合まで1手詰"}));
       },
       {}},
  };
  for (const Scenario& s : scenarios) RunScenario(s);
}

TEST(EndToEnd, Options) {
  const auto typical = [](const fs::path& d) {
    WriteRecords(d / "tsume.dia", {SpringProblem(), SnowProblem()});
    WriteFile(d / "tsume.tjn",
              Solutions({"1 22金合まで1手詰", "2 33角成同玉23飛/", "2 12玉13飛同玉同飛まで5手詰"}));
  };
  const auto empty = [](const fs::path& d) {
    WriteRecords(d / "tsume.dia", {SpringProblem(), SnowProblem()});
    WriteFile(d / "tsume.tjn", "");
  };
  const Scenario scenarios[] = {
      {"help", {"--help", "tsume"}, typical, {}},
      {"unknown_option", {"--fast", "tsume"}, typical, {}},
      {"check_without_database", {"--check"}, typical, {}},
      {"check_typical", {"--check", "tsume"}, typical, {}},
      // An empty solution file gives nothing to judge: said, and --check ends in status 1.
      {"check_empty_solutions", {"--check", "tsume"}, empty, {}},
      {"solve_empty_solutions", {"--solve", "tsume"}, empty, {}},
      // Writers 1 to 4; any other value is refused as an unknown option.
      {"writers_out_of_range", {"--writers", "5", "tsume"}, typical, {}},
      {"writers_missing", {"--writers"}, typical, {}},
      // --jobs, --hash and --nodes take a count of at least 1.
      {"jobs_zero", {"--solve", "--jobs", "0", "tsume"}, typical, {}},
      {"hash_not_a_number", {"--solve", "--hash", "1x", "tsume"}, typical, {}},
      {"solve_typical", {"--solve", "tsume"}, typical, {}},
      // Every value option takes "--name=value" and "--name value".
      {"writers_equals", {"--writers=2", "tsume"}, typical, {}},
      {"format_spaced", {"--format", "kif", "tsume"}, typical, {}},
      {"solve_equals", {"--solve", "--jobs=2", "--hash=16", "--nodes=100000", "tsume"}, typical, {}},
      {"dash_h", {"-h"}, typical, {}},
      // "--" ends the options: what follows is a name, even one like an option.
      {"double_dash",
       {"--", "--x", "--out"},
       [](const fs::path& d) { WriteRecords(d / "--x.dia", {SpringProblem()}); },
       {}},
  };
  for (const Scenario& s : scenarios) RunScenario(s);
}

// An option that is wrong says so on standard error and the run writes nothing:
// standard output shows the banner and the usage, the exit status is 255.
TEST(EndToEnd, OptionErrors) {
  RANZO_SKIP_ON_WINDOWS("standard error is not captured there");
  struct Case {
    std::vector<std::string> args;
    const char* error;  // standard error, as UTF-8 (written in Shift_JIS)
  };
  const Case cases[] = {
      {{"tsume", "--check"}, "オプションはDIA名の前に置きます：--check\a\n"},
      {{"tsume", "out", "--check"}, "オプションはDIA名の前に置きます：--check\a\n"},
      {{"tsume", "out", "third", "--html"}, "オプションはDIA名の前に置きます：--html\a\n"},
      {{"--solve", "--jobs", "0", "tsume"}, "--jobs は 1 から 256 までです：0\a\n"},
      {{"--solve", "--jobs=257", "tsume"}, "--jobs は 1 から 256 までです：257\a\n"},
      {{"--solve", "--hash=0", "tsume"}, "--hash は 1 から 1048576 までです：0\a\n"},
      {{"--nodes", "tsume"}, "--nodes は 1 から 1000000000000000 までです：tsume\a\n"},
      {{"--writers=5", "tsume"}, "--writers は 1 から 4 までです：5\a\n"},
      {{"--format=xyz", "tsume"}, "--format は ki2|kif|csa|jkf のどれかです：xyz\a\n"},
      {{"--encoding", "sjis", "tsume"}, "--encoding は utf-8 のどれかです：sjis\a\n"},
      {{"--solve", "--hash"}, "--hash に値がありません。\a\n"},
      {{"--format"}, "--format に値がありません。\a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    TempDir dir;
    WriteRecords(dir.path() / "tsume.dia", {SpringProblem()});
    const auto before = ReadTree(dir.path());
    const RunResult r = RunIn(dir.path(), c.args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.errors, Sjis(c.error));
    EXPECT_NE(r.console.find(Sjis("使い方： RANZO32 DIA名 [出力名]\n")), std::string::npos);
    EXPECT_EQ(r.console.find(Sjis("を出力しました")), std::string::npos);
    EXPECT_EQ(ReadTree(dir.path()), before);
  }
}

// No arguments: the usage as ever on standard output, and where to read more on standard error.
TEST(EndToEnd, NoArgumentsPointsToHelp) {
  RANZO_SKIP_ON_WINDOWS("standard error is not captured there");
  TempDir dir;
  const RunResult r = RunIn(dir.path(), {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, AsConsole(ReadFile(fs::path(FIXTURE_DIR) / "e2e" / "usage" / "stdout")));
  EXPECT_EQ(r.errors, Sjis("オプションの説明は ranzo32 --help で表示します。\n"));
}

// The sample database as it stood when the fixtures were made: tsume.dia, and
// its solution lines with some of them replaced.
void SampleWith(const fs::path& d, const std::map<int, const char*>& replaced) {
  const fs::path sample = fs::path(FIXTURE_DIR) / "sample";
  fs::copy_file(sample / "tsume.dia", d / "tsume.dia");
  std::string tjn;
  const std::string lines = ReadFile(sample / "tsume.tjn");
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at) + 1;
    const std::string line = lines.substr(at, end - at);
    const auto it = replaced.find(std::stoi(line));
    tjn += it == replaced.end() ? line : std::to_string(it->first) + " " + Sjis(it->second) + "\r\n";
    at = end;
  }
  WriteFile(d / "tsume.tjn", tjn);
}

TEST(EndToEnd, CheckTheSample) {
  const Scenario scenarios[] = {
      {"check_sample", {"--check", "tsume"}, [](const fs::path& d) { SampleWith(d, {}); }, {}},
      // Broken copies: a wrong square, a missing move, another problem's
      // solution, a direction word left out, a last move that does not mate.
      {"check_broken",
       {"--check", "tsume"},
       [](const fs::path& d) {
         SampleWith(d, {{5, "21飛12玉32飛成まで3手詰"},
                        {6, "22金同金まで3手詰"},
                        {7, "22銀成13玉12飛まで3手詰"},
                        {8, "23桂12玉21角まで3手詰"},
                        {9, "43金31玉32金まで3手詰"},
                        {10, "23桂12玉22金まで3手詰"}});
       },
       {}},
  };
  for (const Scenario& s : scenarios) RunScenario(s);
}

// The console without the lines that begin with prefix (UTF-8 in the source).
std::string WithoutLines(const std::string& console, std::string_view prefix) {
  const std::string sjis = Sjis(prefix);
  std::string kept;
  for (std::size_t at = 0; at < console.size();) {
    const std::size_t end = console.find('\n', at) + 1;
    if (console.compare(at, sjis.size(), sjis) != 0) kept += console.substr(at, end - at);
    at = end;
  }
  return kept;
}

// The solver's lines on the sample and on broken copies of it: solutions
// cut short, a defence that gives up early, a move that lets the king out,
// and records whose codes and lengths say otherwise.
TEST(EndToEnd, SolveTheSample) {
  const Scenario scenarios[] = {
      {"solve_sample", {"--solve", "tsume"}, [](const fs::path& d) { SampleWith(d, {}); }, {}},
      {"solve_broken",
       {"--solve", "--standard", "tsume"},
       [](const fs::path& d) {
         SampleWith(
             d, {{6, "22金同金まで3手詰"}, {11, "23桂21玉33桂まで3手詰"}, {12, "21飛成同玉22金まで3手詰"}});
         // Problem 2 recorded as 余早詰 in 3 moves.
         std::string dia = ReadFile(d / "tsume.dia");
         dia[kRecordSize + 203] = '1';
         dia.replace(kRecordSize + 159, 3, "003");
         WriteFile(d / "tsume.dia", dia);
       },
       {}},
  };
  for (const Scenario& s : scenarios) RunScenario(s);
}

// --solve adds its lines and changes nothing else; any number of jobs gives
// the same console.
TEST(EndToEnd, SolveChangesNothingElse) {
  TempDir plain, solved, jobs;
  for (const fs::path& d : {plain.path(), solved.path(), jobs.path()})
    SampleWith(d, {{9, "43金31玉42金まで3手詰"}});
  const RunResult a = RunIn(plain.path(), {"--check", "tsume"});
  const RunResult b = RunIn(solved.path(), {"--check", "--solve", "tsume"});
  const RunResult c = RunIn(jobs.path(), {"--check", "--solve", "--jobs", "4", "--hash", "16", "tsume"});
  EXPECT_EQ(a.status, 1);  // problem 9's 42金 does not mate
  EXPECT_EQ(b.status, 1);
  EXPECT_EQ(ReadTree(plain.path()), ReadTree(solved.path()));
  EXPECT_EQ(ReadTree(plain.path()), ReadTree(jobs.path()));
  EXPECT_EQ(c.console, b.console);
  EXPECT_EQ(WithoutLines(b.console, "解図"), a.console);
  // The given 42金 lets the king take it: the problem's line fails where a mate exists.
  EXPECT_NE(
      b.console.find(AsConsole(Sjis("解図 0009：3手詰　不詰と余早詰（4手目 ▽同玉で逃れる）　▲43金 ▽31玉 "
                                    "▲32金打　記録：完全　手順が3手目から違います\n"))),
      std::string::npos);
}

// The jobs of --solve give the run of one job, with the page too: the same
// files, page and console. The sample three times over, a damaged record
// and broken lines among them, so that the jobs finish out of order.
TEST(EndToEnd, SolveJobsGiveTheRunOfOneJob) {
  const std::vector<std::string> kArgs[] = {
      {"--solve"},
      {"--html", "--solve"},
      {"--html", "--check", "--solve", "--standard"},
  };
  const auto prepare = [](const fs::path& d) {
    SampleWith(d, {{6, "22金同金まで3手詰"}, {12, "21飛成同玉22金まで3手詰"}});
    const std::string dia = ReadFile(d / "tsume.dia"), tjn = ReadFile(d / "tsume.tjn");
    std::string more = tjn;
    for (int copy = 1; copy < 3; ++copy) {
      for (std::size_t at = 0; at < tjn.size();) {
        const std::size_t end = tjn.find('\n', at) + 1;
        const std::string line = tjn.substr(at, end - at);
        const std::size_t space = line.find(' ');
        more += std::to_string(std::stoi(line) + 20 * copy) + line.substr(space);
        at = end;
      }
    }
    RecordBuilder noKing;  // no defender's king: a bad position, problem 61
    noKing.Square(5, 5, 'a');
    std::string records = dia + dia + dia;
    records += noKing.Bytes();
    WriteFile(d / "tsume.dia", records);
    WriteFile(d / "tsume.tjn", more + "61 52金まで1手詰\r\n");
  };
  for (const std::vector<std::string>& args : kArgs) {
    SCOPED_TRACE(args.front() + " " + args.back());
    TempDir one;
    prepare(one.path());
    std::vector<std::string> oneArgs = args;
    oneArgs.push_back("tsume");
    const RunResult a = RunIn(one.path(), oneArgs);
    EXPECT_EQ(a.status, 1);  // problems 6 and 12 are not sound
    EXPECT_NE(a.console.find(AsConsole(Sjis("解図 0061：局面が正しくないので解きません"))),
              std::string::npos);
    const std::map<std::string, std::string> files = ReadTree(one.path());
    EXPECT_EQ(files.count("tsume.html"), args.front() == "--html" ? 1u : 0u);
    for (const char* jobs : {"2", "5"}) {
      SCOPED_TRACE(jobs);
      TempDir many;
      prepare(many.path());
      std::vector<std::string> manyArgs = {"--jobs", jobs};
      manyArgs.insert(manyArgs.end(), oneArgs.begin(), oneArgs.end());
      const RunResult b = RunIn(many.path(), manyArgs);
      EXPECT_EQ(b.status, a.status);
      EXPECT_EQ(b.console, a.console);
      EXPECT_EQ(ReadTree(many.path()), files);
    }
  }
}

// --hash and --jobs have their tables before the first problem: where the
// address space (RLIMIT_AS) cannot hold them the run names the option and
// the amount and writes nothing, exit 255; where it can, it runs.
TEST(EndToEnd, SolveTablesAreHadBeforeTheFirstProblem) {
  RANZO_SKIP_ON_WINDOWS("needs an address space limit (RLIMIT_AS)");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
  if (std::getenv("RANZO_WRAPPER") != nullptr) GTEST_SKIP() << "a wrapper takes memory of its own";
  const struct {
    std::vector<std::string> args;
    const char* refusal;  // nullptr: the run goes on
  } kCases[] = {
      {{"--solve", "--hash", "1024"}, "--hash 1024 MB を確保できません。\a\n"},
      {{"--solve", "--jobs", "8", "--hash", "100"},
       "--jobs 8 × --hash 100 MB = 800 MB を確保できません。\a\n"},
      {{"--html", "--solve", "--jobs", "3", "--hash", "300"},
       "--jobs 3 × --hash 300 MB = 900 MB を確保できません。\a\n"},
      {{"--solve", "--jobs", "2", "--hash", "64"}, nullptr},
  };
  RunOptions limit;
  limit.memoryLimit = 512l << 20;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args.back());
    TempDir dir;
    SampleWith(dir.path(), {});
    const std::map<std::string, std::string> before = ReadTree(dir.path());
    std::vector<std::string> args = c.args;
    args.push_back("tsume");
    const RunResult r = RunIn(dir.path(), args, limit);
    if (c.refusal == nullptr) {
      EXPECT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(ReadTree(dir.path()).size(), before.size() + 20);
      continue;
    }
    EXPECT_EQ(r.status, 255);
    const std::string refusal = AsConsole(Sjis(c.refusal));
    ASSERT_GE(r.console.size(), refusal.size());
    EXPECT_EQ(r.console.substr(r.console.size() - refusal.size()), refusal);
    EXPECT_EQ(std::count(r.console.begin(), r.console.end(), '\n'), 5);  // the banner's four lines and it
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(ReadTree(dir.path()), before);
  }
}

// Problems whose old notation the default translation gets wrong, and one it
// cannot resolve: 同角上成 (two bishops reach 2二), a recapture 同飛 at the start
// of a line that promotes, an unneeded 打, an ambiguous 22金, and the endings
// without a move count.
void NotationProblems(const fs::path& d) {
  RecordBuilder bishops;  // 6Bgk/9/8B: bishops on 3一 and 1三, the defender's gold and king
  bishops.Hand("0001000001").Square(3, 1, 's').Square(2, 1, 'D').Square(1, 1, 'Q').Square(1, 3, 's');
  bishops.MoveCount("003").Title(Sjis("二枚角"));
  RecordBuilder rook;  // 7gk/.../7R1: a rook on 2九, a gold in hand
  rook.Hand("0010000001").Square(2, 1, 'D').Square(1, 1, 'Q').Square(2, 9, 'a').MoveCount("003");
  RecordBuilder golds;  // two golds reach 2二
  golds.Square(2, 1, 'G').Square(1, 1, 'Q').Square(3, 3, 'd').Square(1, 3, 'd').MoveCount("001");
  WriteRecords(d / "tsume.dia", {bishops, rook, golds, SpringProblem(), SpringProblem(), SpringProblem()});
  WriteFile(d / "tsume.tjn",
            Solutions({"1 22銀合同金同角上成まで3手詰", "2 22金合同金/", "2 同飛まで3手詰", "3 22金/",
                       "3 まで1手詰", "4 22金合まで1手詰", "5 22金合まで", "6 12金合まで逃れ"}));
}

TEST(EndToEnd, ExactAndStandard) {
  const Scenario scenarios[] = {
      {"notation_default", {"tsume"}, NotationProblems, {}},
      {"notation_exact", {"--exact", "tsume"}, NotationProblems, {}},
      {"notation_standard", {"--standard", "tsume"}, NotationProblems, {}},
      {"notation_standard_exact", {"--standard", "--exact", "--check", "tsume"}, NotationProblems, {}},
  };
  for (const Scenario& s : scenarios) RunScenario(s);
}

// --check adds its lines and changes nothing else: the same files, and the
// same console but for the lines of the check.
TEST(EndToEnd, CheckChangesNothingElse) {
  TempDir plain, checked;
  for (const fs::path& d : {plain.path(), checked.path()}) {
    WriteRecords(d / "tsume.dia", {SpringProblem(), SnowProblem(), SpringProblem()});
    WriteFile(d / "tsume.tjn", Solutions({"1 22金合まで1手詰", "2 24飛同玉23金/", "2 12玉13飛成まで5手詰",
                                          "3 12金合まで1手詰"}));
  }
  const RunResult a = RunIn(plain.path(), {"tsume"});
  const RunResult b = RunIn(checked.path(), {"--check", "tsume"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(b.status, 1);  // problem 3 is no mate
  EXPECT_EQ(ReadTree(plain.path()), ReadTree(checked.path()));
  EXPECT_EQ(WithoutLines(b.console, "検査"), a.console);
  EXPECT_NE(b.console.find(AsConsole(Sjis("検査 0001：正しい手順です（1手詰）\n"))), std::string::npos);
  EXPECT_NE(b.console.find(AsConsole(Sjis("検査 0003：1手で終わり、詰んでいません\n"))), std::string::npos);
}

// --html adds <prefix>.html and its console line, and changes nothing else;
// a page that cannot be written is reported like a problem file.
TEST(EndToEnd, HtmlChangesNothingElse) {
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check);
    TempDir plain, paged;
    for (const fs::path& d : {plain.path(), paged.path()}) SampleWith(d, {});
    std::vector<std::string> args = {"tsume"};
    if (check) args.insert(args.begin(), "--check");
    const RunResult a = RunIn(plain.path(), args);
    args.insert(args.begin(), "--html");
    const RunResult b = RunIn(paged.path(), args);
    EXPECT_EQ(b.status, a.status);
    std::map<std::string, std::string> files = ReadTree(paged.path());
    const std::string page = files["tsume.html"];
    files.erase("tsume.html");
    EXPECT_EQ(files, ReadTree(plain.path()));
    // The page's line comes last, before the check's summary.
    const std::string line = AsConsole(std::string("tsume.html").append(sjis::kWritten));
    std::string expected = a.console;
    expected.insert(check ? expected.rfind(AsConsole(std::string(sjis::kCheckSummary))) : expected.size(),
                    line);
    EXPECT_EQ(b.console, expected);
    // Each problem's data line, in order.
    for (int n = 1; n <= 20; ++n) {
      char id[32];
      std::snprintf(id, sizeof id, "\n%s[%d,\"", n == 1 ? "" : ",", n);
      EXPECT_NE(page.find(id), std::string::npos) << id;
    }
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_EQ(page.find("[\"検査\",1,\"正しい手順です\",\"正しい手順です（3手詰）\"]") != std::string::npos,
              check);
  }
  {
    // The solver's verdicts go on the page too.
    TempDir paged;
    SampleWith(paged.path(), {});
    EXPECT_EQ(RunIn(paged.path(), {"--html", "--solve", "tsume"}).status, 0);
    const std::string page = ReadTree(paged.path())["tsume.html"];
    // Its code for the card, and the whole line, moves included, for the solution.
    EXPECT_NE(page.find("[\"解図\",1,\"1手詰　完全\",\"1手詰　完全　▲12銀\"]"), std::string::npos);
  }
  TempDir d;
  SampleWith(d.path(), {});
  fs::create_directory(d.path() / "tsume.html");
  const RunResult r = RunIn(d.path(), {"--html", "tsume"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find(AsConsole(std::string("tsume.html").append(sjis::kCannotWrite))),
            std::string::npos);
}

// The check judges the file as written, read as KI2: the made-up problems of
// tests/fixtures/check_cases, each a way the old notation's text and the file
// can part (their README says what each holds).
TEST(EndToEnd, CheckJudgesTheFileAsWritten) {
  const auto run = [](const std::vector<std::string>& options) {
    TempDir d;
    for (const char* name : {"dev.dia", "dev.tjn"})
      fs::copy_file(fs::path(FIXTURE_DIR) / "check_cases" / name, d.path() / name);
    std::vector<std::string> args = options;
    args.push_back("dev");
    const RunResult r = RunIn(d.path(), args);
    std::vector<std::string> verdicts;
    const std::string prefix = Sjis("検査");
    for (std::size_t at = 0; at < r.console.size();) {
      std::size_t end = r.console.find('\n', at);
      if (end == std::string::npos) end = r.console.size();
      std::string line = r.console.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.compare(0, prefix.size(), prefix) == 0) verdicts.push_back(line);
      at = end + 1;
    }
    return std::make_pair(r.status, verdicts);
  };
  const char* const plain[] = {
      "検査 0001：3手目 同飛：王手になっていません（成・不成を補った手：3手目）（変換した手が手順と違います：3手目 同飛）",
      "検査 0002：正しい手順です（3手詰）（成・不成を補った手：3手目）",
      "検査 0003：1手目 21歩：指せない手です（成・不成を補った手：1手目）（変換した手が手順と違います：1手目 21歩）",
      "検査 0004：正しい手順です（1手詰）",
      "検査 0005：1手目 52銀成上：読めない指し手です（変換した手が手順と違います：1手目 52銀成上）",
      "検査 0006：1手目 52銀成引：読めない指し手です（変換した手が手順と違います：1手目 52銀成引）",
      "検査 0007：1手目 52銀行成：読めない指し手です（変換した手が手順と違います：1手目 52銀行成）",
      "検査 0008：1手目 52銀不成右：読めない指し手です（変換した手が手順と違います：1手目 52銀不成右）",
      "検査 0009：正しい手順です（1手詰）",
      "検査 0010：1手で終わり、詰んでいません",
      "検査 0011：3手で詰みますが、終わりの行の手数は5手です",
      "検査 0012：局面が正しくありません（玉方の玉がありません）",
  };
  // Written from the resolved moves, every file names its source's moves.
  const char* const exact[] = {
      "検査 0001：正しい手順です（3手詰）（成・不成を補った手：3手目）",
      "検査 0002：正しい手順です（3手詰）（成・不成を補った手：3手目）",
      "検査 0003：正しい手順です（1手詰）（成・不成を補った手：1手目）",
      "検査 0004：正しい手順です（1手詰）",
      "検査 0005：正しい手順です（1手詰）",
      "検査 0006：正しい手順です（1手詰）",
      "検査 0007：正しい手順です（1手詰）",
      "検査 0008：正しい手順です（1手詰）",
      "検査 0009：正しい手順です（1手詰）",
      "検査 0010：1手で終わり、詰んでいません",
      "検査 0011：3手で詰みますが、終わりの行の手数は5手です",
      "検査 0012：局面が正しくありません（玉方の玉がありません）",
  };
  const char* const exactSummary =
      "検査結果：正しい手順 9題、指せない手 0、決まらない手 0、読めない手 0、王手でない手 0、詰んでいない 1、手数違い 0、終わりの行の手数違い 1、局面の誤り 1、変換の警告 0";
  const auto expect = [](const auto& got, const auto& lines, std::size_t count) {
    ASSERT_GE(got.size(), count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(got[i], Sjis(lines[i])) << i + 1;
  };
  const auto [plainStatus, plainVerdicts] = run({"--check"});
  EXPECT_EQ(plainStatus, 1);
  expect(plainVerdicts, plain, std::size(plain));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--check", "--exact"}, {"--check", "--standard", "--exact"}}) {
    const auto [status, verdicts] = run(options);
    EXPECT_EQ(status, 1);
    expect(verdicts, exact, std::size(exact));
    // The summary, then the problems that are not sound.
    ASSERT_EQ(verdicts.size(), std::size(exact) + 2);
    EXPECT_EQ(verdicts[std::size(exact)], Sjis(exactSummary));
    EXPECT_EQ(verdicts.back(), Sjis("検査結果：正しくない問題 0010 0011 0012"));
  }
}

// However many writers write the files, the run is that of one writer, byte
// for byte: the console, the exit status and every file, on runs that print
// much, write some files over earlier ones, fail to write some, and hold one
// problem's lines beyond memory (streamed in their place).
TEST(EndToEnd, WritersChangeNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(const fs::path&)> prepare;
  };
  const Case cases[] = {
      {"random records and solution lines",
       {"noise"},
       [](const fs::path& d) {
         std::mt19937 random(18);
         std::string bytes(1 << 18, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         WriteFile(d / "noise.dia", bytes);
         WriteFile(d / "noise.tjn", bytes.substr(0, 1 << 15));
       }},
      {"the sample, broken copies, every option",
       {"--check", "--exact", "--standard", "tsume"},
       [](const fs::path& d) {
         SampleWith(d, {{5, "21飛12玉32飛成まで3手詰"}, {8, "23桂12玉21角まで3手詰"}});
       }},
      {"earlier files, a folder at a name, a console beyond memory",
       {"t"},
       [](const fs::path& d) {
         std::vector<RecordBuilder> all(40, SpringProblem());
         WriteRecords(d / "t.dia", all);
         std::string tjn;
         for (int n = 1; n <= 40; ++n) {
           if (n == 20)
             for (int i = 0; i < 1500; ++i)
               tjn += "1 " + std::string(60, 'x') + "\r\n";  // 96 KB of stale lines
           tjn += std::to_string(n) + " " + Sjis("22金合まで1手詰") + "\r\n";
         }
         WriteFile(d / "t.tjn", tjn);
         for (int n = 1; n <= 40; n += 3)
           WriteFile(d / ("t00" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".KI2"), "earlier");
         fs::create_directory(d / "t0011.KI2");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir one;
    c.prepare(one.path());
    std::vector<std::string> args{"--writers", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult expected = RunIn(one.path(), args);
    const auto files = ReadTree(one.path());
    for (const char* writers : {"2", "3", "4", "default"}) {
      SCOPED_TRACE(std::string("writers ") + writers);
      TempDir dir;
      c.prepare(dir.path());
      args[1] = writers;
      const RunResult r = RunIn(dir.path(), std::string_view(writers) == "default" ? c.args : args);
      EXPECT_EQ(r.status, expected.status);
      const auto [one, many] =
          std::mismatch(expected.console.begin(), expected.console.end(), r.console.begin(), r.console.end());
      EXPECT_TRUE(one == expected.console.end() && many == r.console.end())
          << "the console differs from byte " << one - expected.console.begin() << " on";
      const auto got = ReadTree(dir.path());
      for (const auto& [name, bytes] : files) {
        const auto it = got.find(name);
        EXPECT_TRUE(it != got.end() && it->second == bytes) << name;
      }
      EXPECT_EQ(got.size(), files.size());
    }
  }
}

// Damaged solution files convert without a crash, every problem file complete.
TEST(EndToEnd, DamagedSolutionFiles) {
  std::mt19937 random(4);
  std::string noise(1 << 18, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string withNuls = Solutions({"1 24飛", "1 13玉"});
  withNuls[5] = '\0';
  const std::string cases[] = {noise, "1 " + std::string(1 << 20, 'x'), withNuls, std::string(5000, '\0')};
  for (const std::string& tjn : cases) {
    TempDir dir;
    WriteRecords(dir.path() / "d.dia", {SpringProblem(), SnowProblem(), SpringProblem()});
    WriteFile(dir.path() / "d.tjn", tjn);
    const RunResult r = RunIn(dir.path(), {"d"});
    EXPECT_EQ(r.status, 0);
    for (const char* n : {"d0001.KI2", "d0002.KI2", "d0003.KI2"}) {
      const std::string file = ReadFile(dir.path() / n);
      EXPECT_NE(file.find(Sjis("先手の持駒：")), std::string::npos) << n;
    }
  }
}

}  // namespace
}  // namespace ranzo::test
