// What only the Windows build has: the backslash separates folders, and the file
// system reads names as Shift_JIS (code page 932), so that the second byte 0x5C
// of a character such as 表 or ソ is no separator. The problem files land where
// the output base name says, beside the database when it is derived from it.
// The folder scenarios run in the Linux build too, with the same fixtures: the
// same console and the same problem files, every one in the current folder, a
// backslash being a byte of its name there.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/e2e.h"
#include "support/problems.h"

namespace ranzo::test {
namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// A name of the Windows build's folder layout ("/" between folders, Shift_JIS
// bytes) as this build's file system has it.
std::string Local(const std::string& name) {
#ifdef _WIN32
  return name;
#else
  return Replaced(name, "/", "\\");
#endif
}

// Two problems with their solutions: name.dia and name.tjn.
void WriteTwo(const fs::path& dir, const std::string& name) {
  WriteRecords(dir / PathOf(Local(name + ".dia")), {SpringProblem(), SnowProblem()});
  WriteFile(dir / PathOf(Local(name + ".tjn")),
            Solutions({"1 22金合まで1手詰", "2 33角成同玉23飛/", "2 12玉13飛同玉同飛まで5手詰"}));
}

TEST(Windows, BackslashFoldersAndShiftJisNames) {
  Scenario scenarios[] = {
      // The folder part of the first argument stays in both names: the run reads
      // kifu\shogidata.dia and .tjn, and writes kifu\shogi0001.KI2 beside them.
      {"folders_beside_database",
       {"kifu\\shogidata.dia"},
       [](const fs::path& d) { WriteTwo(d, "kifu/shogidata"); },
       {}},
      // A backslash in the second argument is a folder too.
      {"folders_second_argument",
       {"tsume", "dest\\p"},
       [](const fs::path& d) {
         WriteRecords(d / "tsume.dia", {SpringProblem()});
#ifdef _WIN32
         fs::create_directory(d / "dest");
#endif
       },
       {}},
      // ソ and 表 end in 0x5C: no folder anywhere, ソ表0001.BOD in the current folder.
      {"folders_sjis_5c_name",
       {Sjis("ソ表.dia")},
       [](const fs::path& d) { WriteRecords(d / PathOf(Sjis("ソ表.dia")), {SpringProblem()}); },
       {}},
      // The folder 表.v1 holds the database 表題作品集.dia and gets 表題0001.KI2:
      // the last backslash is the one before 表題, the cut ends before 作.
      {"folders_sjis_5c_folder",
       {Sjis("表.v1\\表題作品集.dia")},
       [](const fs::path& d) { WriteTwo(d, Sjis("表.v1/表題作品集")); },
       {}},
  };
#ifndef _WIN32
  // The fixtures' file names are UTF-8 on disk, with "/" between folders.
  for (Scenario& s : scenarios) s.localName = [](const std::string& name) { return Local(Sjis(name)); };
#endif
  for (const Scenario& s : scenarios) RunScenario(s);
}

#ifdef _WIN32
// A first argument that begins with a drive, as C:\kifu\shogidata.dia: the same
// run as folders_beside_database, with the folder's whole path in every name.
TEST(Windows, DrivePathInTheFirstArgument) {
  TempDir dir;
  std::string folder = BytesOf(dir.path());
  std::replace(folder.begin(), folder.end(), '/', '\\');
  ASSERT_TRUE(folder.size() > 3 && folder[1] == ':' && folder[2] == '\\') << folder;
  WriteTwo(dir.path(), "kifu/shogidata");
  const RunResult r = RunIn(dir.path(), {folder + "\\kifu\\shogidata.dia"});

  const fs::path fixture = fs::path(FIXTURE_DIR) / "e2e" / "folders_beside_database";
  const std::string absolute = folder + "\\kifu\\";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, AsConsole(Replaced(ReadFile(fixture / "stdout"), "kifu\\", absolute)));
  auto produced = ReadTree(dir.path());
  produced.erase("kifu/shogidata.dia");
  produced.erase("kifu/shogidata.tjn");
  std::map<std::string, std::string> expected;
  for (const auto& [name, bytes] : ReadTree(fixture / "files"))
    expected[name] = Replaced(bytes, "kifu\\", absolute);
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(produced, expected);
}

// A problem file that another program holds open without sharing cannot be
// replaced: it is reported, left as it was, and the run goes on.
TEST(Windows, ProblemFileHeldOpenByAnotherProgram) {
  TempDir dir;
  WriteRecords(dir.path() / "t.dia", {SpringProblem(), SnowProblem()});
  WriteFile(dir.path() / "t0001.BOD", "held");
  const HANDLE held = CreateFileW((dir.path() / "t0001.BOD").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const RunResult r = RunIn(dir.path(), {"t"});
  CloseHandle(held);
  EXPECT_EQ(r.status, 1);  // a problem file left unwritten
  EXPECT_NE(r.console.find("t0001.BOD" + AsConsole(Sjis("が書けません。\a\n"))), std::string::npos)
      << r.console;
  EXPECT_NE(r.console.find("t0002.BOD" + AsConsole(Sjis("を出力しました。\n"))), std::string::npos)
      << r.console;
  EXPECT_EQ(ReadFile(dir.path() / "t0001.BOD"), "held");
  const std::string first = Sjis("作品番号：t 0002\r\n");
  EXPECT_EQ(ReadFile(dir.path() / "t0002.BOD").substr(0, first.size()), first);
}
#endif  // _WIN32

}  // namespace
}  // namespace ranzo::test
