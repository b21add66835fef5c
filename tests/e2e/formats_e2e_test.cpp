// --format, --sfen-list and --encoding=utf-8 on the built program.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/utf8.h"
#include "support/e2e.h"
#include "support/problems.h"

namespace ranzo::test {
namespace {

// A mate in three with 同, a capture and a promotion; a problem whose first
// move no move fits alone (two golds reach 2二); a one-move mate whose author
// holds a byte that is no Shift_JIS (a lead byte before a space).
void FormatProblems(const fs::path& d) {
  RecordBuilder bishops;  // 6Bgk/9/8B: bishops on 3一 and 1三, the defender's gold and king
  bishops.Hand("0001000001").Square(3, 1, 's').Square(2, 1, 'D').Square(1, 1, 'Q').Square(1, 3, 's');
  bishops.MoveCount("003").Title(Sjis("二枚角"));
  RecordBuilder golds;
  golds.Square(2, 1, 'G').Square(1, 1, 'Q').Square(3, 3, 'd').Square(1, 3, 'd').MoveCount("001");
  RecordBuilder spring = SpringProblem();
  spring.Author("ab\x81 cd");
  WriteRecords(d / "tsume.dia", {bishops, golds, spring});
  WriteFile(d / "tsume.tjn",
            Solutions({"1 22銀合同金同角上成まで3手詰", "2 22金/", "2 まで1手詰", "3 22金合まで1手詰"}));
}

// Byte for byte: files, console and status of each format and encoding.
TEST(Formats, EachFormatAndEncoding) {
  const Scenario scenarios[] = {
      {"format_kif", {"--format=kif", "tsume"}, FormatProblems, {}},
      {"format_csa", {"--format=csa", "tsume"}, FormatProblems, {}},
      {"format_jkf", {"--format=jkf", "tsume"}, FormatProblems, {}},
      {"format_kif_utf8", {"--encoding=utf-8", "--format=kif", "tsume"}, FormatProblems, {}},
      {"format_csa_utf8", {"--format=csa", "--encoding=utf-8", "tsume"}, FormatProblems, {}},
      {"encoding_utf8", {"--encoding=utf-8", "tsume"}, FormatProblems, {}},
      {"sfen_list", {"--sfen-list", "--format=kif", "tsume"}, FormatProblems, {}},
      // A move that does not resolve is said once, by --exact.
      {"sfen_list_exact", {"--exact", "--sfen-list", "tsume"}, FormatProblems, {}},
      // The check and the rewriting judge and write KI2 lines: refused with another format.
      {"format_with_exact", {"--format=csa", "--exact", "tsume"}, FormatProblems, {}},
  };
  for (const Scenario& s : scenarios) RunScenario(s);
}

// --format=ki2 is the default; --sfen-list adds its file and its console line and changes nothing else;
// --encoding=utf-8 writes the default files and console converted, nothing
// more; --version prints one line and touches nothing.
TEST(Formats, TheNewOptionsLeaveTheDefaultOutputAlone) {
  TempDir plain, ki2, listed, utf8, version;
  for (const fs::path& d : {plain.path(), ki2.path(), listed.path(), utf8.path(), version.path()})
    FormatProblems(d);
  const RunResult a = RunIn(plain.path(), {"tsume"});
  const RunResult k = RunIn(ki2.path(), {"--format=ki2", "tsume"});
  const RunResult b = RunIn(listed.path(), {"--sfen-list", "tsume"});
  const RunResult c = RunIn(utf8.path(), {"--encoding=utf-8", "tsume"});
  const RunResult v = RunIn(version.path(), {"--version", "tsume"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(k.status, 0);
  EXPECT_EQ(k.console, a.console);
  EXPECT_EQ(ReadTree(ki2.path()), ReadTree(plain.path()));

  std::map<std::string, std::string> withoutList = ReadTree(listed.path());
  ASSERT_EQ(withoutList.erase("tsume.sfen"), 1u);
  EXPECT_EQ(withoutList, ReadTree(plain.path()));
  // Its console line, and where the list's moves of a problem stop, a line of that.
  const std::string stop = AsConsole("指し手 0002：");
  std::string listedConsole = ShiftJisToUtf8(b.console, nullptr);
  const std::size_t line = listedConsole.find(stop);
  ASSERT_NE(line, std::string::npos) << listedConsole;
  listedConsole.erase(line, listedConsole.find('\n', line) + 1 - line);
  EXPECT_EQ(listedConsole, ShiftJisToUtf8(a.console, nullptr) + AsConsole("tsume.sfenを出力しました。\n"));

  std::map<std::string, std::string> converted;
  for (const auto& [name, bytes] : ReadTree(plain.path())) {
    if (name.ends_with(".KI2"))
      converted[name.substr(0, name.size() - 4) + ".ki2u"] = ShiftJisToUtf8(bytes, nullptr);
    else
      converted[name] = bytes;
  }
  EXPECT_EQ(ReadTree(utf8.path()), converted);
  const std::string warning = "文字コード 0003：作者にShift_JISでないバイトがあります（U+FFFDで書きます）\n";
  std::string expected = ShiftJisToUtf8(a.console, nullptr);
  for (std::size_t i = 0; (i = expected.find(".KI2", i)) != std::string::npos;)
    expected.replace(i, 4, ".ki2u");
  const std::size_t at = expected.find(AsConsole("tsume0003.ki2uを出力しました。\n"));
  ASSERT_NE(at, std::string::npos) << c.console;
  expected.insert(at + AsConsole("tsume0003.ki2uを出力しました。\n").size(), AsConsole(warning));
  EXPECT_EQ(c.console, expected);

  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.console, AsConsole("ranzo32 " RANZO_VERSION "\n"));
  EXPECT_EQ(ReadTree(version.path()).size(), 2u);  // the database and its solutions alone
}

// On Linux a name's bytes are the name: in UTF-8 they are converted, from the
// prefix on. Windows' file system takes the names in Unicode already.
TEST(Formats, FileNamesInUtf8) {
  RANZO_SKIP_ON_WINDOWS("the file system names files in Unicode");
  TempDir dir;
  FormatProblems(dir.path());
  const RunResult r =
      RunIn(dir.path(), {"--encoding=utf-8", "--format=kif", "--sfen-list", "tsume", Sjis("詰")});
  EXPECT_EQ(r.status, 0);
  for (const char* name : {"詰0001.kifu", "詰0003.kifu", "詰.sfen"}) {
    EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    EXPECT_NE(r.console.find(std::string(name) + "を出力しました。\n"), std::string::npos) << r.console;
  }
}

// With --encoding=utf-8 a name typed in UTF-8 (on a UTF-8 terminal) is read as
// UTF-8: the database is opened by it, and the prefix is cut as the same name in
// Shift_JIS is (five bytes there, in whole characters) and written in UTF-8. A
// name that is no UTF-8 stays Shift_JIS bytes (above).
TEST(Formats, NamesTypedInUtf8) {
  RANZO_SKIP_ON_WINDOWS("the arguments are Shift_JIS there");
  struct Case {
    std::vector<std::string> names;  // the arguments behind the options, UTF-8
    const char* database;            // the file the run must read
    std::vector<const char*> files;  // what it must write
    const char* label;               // the problems' 作品番号 (UTF-8 in the files)
  };
  const Case cases[] = {
      {{"詰将棋データ.dia"}, "詰将棋データ.dia", {"詰将0001.kifu", "詰将.html"}, "詰将棋データ 0001"},
      {{"棋譜/詰将棋"}, "棋譜/詰将棋.dia", {"棋譜/詰将0001.kifu", "棋譜/詰将.html"}, "棋譜/詰将棋 0001"},
      {{"ab詰将棋"}, "ab詰将棋.dia", {"ab詰0001.kifu", "ab詰.html"}, "ab詰将棋 0001"},
      {{"tsume", "出力"}, "tsume.dia", {"出力0001.kifu", "出力.html"}, "tsume 0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database);
    TempDir dir;
    fs::create_directories((dir.path() / c.database).parent_path());
    WriteRecords(dir.path() / c.database, {SpringProblem()});
    std::vector<std::string> args{"--encoding=utf-8", "--format=kif", "--html"};
    args.insert(args.end(), c.names.begin(), c.names.end());
    const RunResult r = RunIn(dir.path(), args);
    EXPECT_EQ(r.status, 0) << r.console;
    for (const char* name : c.files) {
      EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
      EXPECT_NE(r.console.find(std::string(name) + "を出力しました。\n"), std::string::npos) << r.console;
    }
    EXPECT_NE(ReadFile(dir.path() / c.files.front()).find(c.label), std::string::npos);
  }
}

}  // namespace
}  // namespace ranzo::test
