// How the run writes: problem files never through a link, never torn by
// another run, never truncated by a failing re-run; a console that cannot be
// written is said on standard error; memory does not follow one problem's
// console text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <thread>

#include "support/e2e.h"
#include "support/problems.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace ranzo::test {
namespace {

const std::string kWritten = AsConsole(Sjis("を出力しました。\n"));
const std::string kCannotWrite = AsConsole(Sjis("が書けません。\a\n"));

// Three problems with solution lines; another title makes a second version.
void WriteDatabase(const fs::path& dir, const std::string& name, const char* title = "春の詰将棋") {
  WriteRecords(dir / (name + ".dia"), {SpringProblem().Title(Sjis(title)), SnowProblem(), SpringProblem()});
  WriteFile(dir / (name + ".tjn"), Solutions({"1 22金合まで1手詰", "2 24飛同玉23金/", "2 12玉13飛成まで5手詰",
                                              "3 12金合まで1手詰"}));
}

// The problem files of an undisturbed run in a fresh folder.
std::map<std::string, std::string> Reference(const char* title = "春の詰将棋") {
  TempDir dir;
  WriteDatabase(dir.path(), "t", title);
  EXPECT_EQ(RunIn(dir.path(), {"t"}).status, 0);
  auto files = ReadTree(dir.path());
  files.erase("t.dia");
  files.erase("t.tjn");
  return files;
}

// No temporary file of the run is left behind.
void ExpectNoTemporaryFiles(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(BytesOf(entry.path().filename()).rfind("ranzo32-", 0), std::string::npos) << entry.path();
}

TEST(SafeWrites, ARerunReplacesTheEarlierFiles) {
  const auto reference = Reference();
  TempDir dir;
  WriteDatabase(dir.path(), "t");
  for (const auto& [name, bytes] : reference)
    WriteFile(dir.path() / name, "an earlier, longer file: " + bytes);
  const RunResult r = RunIn(dir.path(), {"t"});
  EXPECT_EQ(r.status, 0);
  for (const auto& [name, bytes] : reference) {
    EXPECT_EQ(ReadFile(dir.path() / name), bytes) << name;
    EXPECT_NE(r.console.find(name + kWritten), std::string::npos) << name;
  }
  ExpectNoTemporaryFiles(dir.path());
}

// The database of WriteDatabase, its three problems again and again.
void WriteLongDatabase(const fs::path& dir, const char* title, int times) {
  WriteDatabase(dir, "t", title);
  const std::string three = ReadFile(dir / "t.dia");
  std::string all;
  for (int i = 0; i < times; ++i) all += three;
  WriteFile(dir / "t.dia", all);
}

// Two versions of the same problems that take the same work, their files
// differing in length by the title: a file torn between them holds the
// shorter version's bytes and the longer one's tail.
void WriteVersion(const fs::path& dir, int version, int problems) {
  WriteLongDatabase(dir, version == 0 ? "春の詰将棋" : "春", (problems + 2) / 3);
  std::string tjn;
  for (int n = 1; n <= problems; ++n) tjn += Solutions({(std::to_string(n) + " 24飛同玉23金/").c_str()});
  WriteFile(dir / "t.tjn", tjn);
}

// Killed part way, in a fresh folder and in the folder of an earlier run
// (where each file goes through its writer's temporary file), with one writer
// and with four: every problem file there is whole, the run's or the earlier
// one, and nothing else is left but at most a temporary file per writer.
TEST(SafeWrites, AKilledRunLeavesOnlyWholeFiles) {
  constexpr int kProblems = 6000;
  std::map<std::string, std::string> versions[2];
  std::size_t consoleSize = 0;
  for (int v = 0; v < 2; ++v) {
    TempDir dir;
    WriteVersion(dir.path(), v, kProblems);
    const RunResult r = RunIn(dir.path(), {"t"});
    ASSERT_EQ(r.status, 0);
    consoleSize = r.console.size();
    versions[v] = ReadTree(dir.path());
  }
  // Where no file can be made unnamed (NFS, vfat, CIFS: the shim refuses
  // O_TMPFILE; Windows always), every file is written under a temporary name.
  struct Case {
    const char* what;
    std::vector<std::string> env;
  };
  std::vector<Case> systems = {{"unnamed files", {}}};
#ifndef _WIN32
  systems.push_back({"no unnamed files",
                     {"LD_PRELOAD=" FAULT_READ_LIB, "RANZO_FAULT_NO_UNNAMED=1",
                      "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1"}});
#endif
  for (const Case& system : systems)
    for (const char* writers : {"1", "4"}) {
      for (const bool rerun : {false, true}) {
        SCOPED_TRACE(std::string(system.what) + ", " + (rerun ? "a re-run" : "a fresh folder") +
                     ", writers " + writers);
        TempDir dir;
        if (rerun) {
          WriteVersion(dir.path(), 1, kProblems);
          ASSERT_EQ(RunIn(dir.path(), {"t"}).status, 0);
        }
        WriteVersion(dir.path(), 0, kProblems);
        RunOptions kill;
        kill.env = system.env;
        kill.killAfterConsole = static_cast<long>(consoleSize / 3);
        const RunResult r = RunIn(dir.path(), {"--writers", writers, "t"}, kill);
        ASSERT_EQ(r.status, -1) << "the run ended before it was killed";
        int temporary = 0, written = 0;
        for (const auto& [name, bytes] : ReadTree(dir.path())) {
          if (name == "t.dia" || name == "t.tjn") continue;
          if (name.rfind("ranzo32-", 0) == 0 && name.size() > 12 && name.substr(name.size() - 4) == ".tmp") {
            ++temporary;
            continue;
          }
          const auto fresh = versions[0].find(name);
          ASSERT_NE(fresh, versions[0].end()) << "a stray file " << name;
          if (bytes == fresh->second) {
            ++written;
          } else {
            ASSERT_TRUE(rerun && bytes == versions[1].at(name))
                << name << " is torn: " << bytes.size() << " bytes";
          }
        }
        EXPECT_LE(temporary, std::stoi(writers));
        EXPECT_GT(written, 0);
        EXPECT_LT(written, kProblems);
      }
    }
}

#ifndef _WIN32

// A link planted at a problem file's name is replaced by the file; its target,
// existing or not, is never written.
TEST(SafeWrites, ALinkAtAProblemFilesNameIsReplacedNotFollowed) {
  const auto reference = Reference();
  TempDir dir;
  WriteDatabase(dir.path(), "t");
  WriteFile(dir.path() / "victim.txt", "not the converter's");
  fs::create_symlink("victim.txt", dir.path() / "t0001.KI2");
  fs::create_symlink("nowhere.txt", dir.path() / "t0002.KI2");
  const RunResult r = RunIn(dir.path(), {"t"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(dir.path() / "victim.txt"), "not the converter's");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "nowhere.txt")));
  for (const auto& [name, bytes] : reference) {
    EXPECT_FALSE(fs::is_symlink(dir.path() / name)) << name;
    EXPECT_EQ(ReadFile(dir.path() / name), bytes) << name;
  }
  ExpectNoTemporaryFiles(dir.path());
}

// The page of --html goes to a temporary file as it is made and takes its
// name only when whole: what stood there is replaced (a link, never its
// target) or, where the user may not write it, left and reported.
TEST(SafeWrites, ThePageTakesItsNameOnlyWhole) {
  static const struct {
    const char* name;
    std::function<void(const fs::path&)> plant;
    bool written;
    bool unprivileged = false;  // as root, as nobody: permissions count
  } kCases[] = {
      {"nothing", [](const fs::path&) {}, true},
      {"an earlier page", [](const fs::path& d) { WriteFile(d / "t.html", "old"); }, true},
      {"a link", [](const fs::path& d) { fs::create_symlink("victim.txt", d / "t.html"); }, true},
      {"a dangling link", [](const fs::path& d) { fs::create_symlink("nowhere.txt", d / "t.html"); }, true},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "t.html"); }, false},
      {"a read-only file",
       [](const fs::path& d) {
         WriteFile(d / "t.html", "kept");
         fs::permissions(d / "t.html",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       false, true},
  };
  const auto reference = Reference();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    WriteDatabase(dir.path(), "t");
    WriteFile(dir.path() / "victim.txt", "not the converter's");
    c.plant(dir.path());
    RunOptions options;
    options.unprivileged = c.unprivileged;
    const RunResult r = RunIn(dir.path(), {"--html", "t"}, options);
    EXPECT_EQ(r.status, c.written ? 0 : 1);
    EXPECT_NE(r.console.find("t.html" + (c.written ? kWritten : kCannotWrite)), std::string::npos)
        << r.console;
    EXPECT_EQ(ReadFile(dir.path() / "victim.txt"), "not the converter's");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "nowhere.txt")));
    if (c.written) {
      EXPECT_FALSE(fs::is_symlink(dir.path() / "t.html"));
      const std::string page = ReadFile(dir.path() / "t.html");
      EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
      EXPECT_NE(page.find("</html>\n"), std::string::npos);
    }
    for (const auto& [name, bytes] : reference) EXPECT_EQ(ReadFile(dir.path() / name), bytes) << name;
    ExpectNoTemporaryFiles(dir.path());
  }
}

// What the user may not write is left alone, as ever: a read-only file and a
// folder at a problem file's name are reported, the other problems written.
TEST(SafeWrites, AReadOnlyFileAndAFolderAtTheNameStay) {
  const auto reference = Reference();
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  WriteDatabase(dir.path(), "t");
  WriteFile(dir.path() / "t0001.KI2", "kept");
  fs::permissions(dir.path() / "t0001.KI2",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(dir.path() / "t0002.KI2");
  RunOptions options;
  options.unprivileged = true;  // as root, as nobody: permissions count
  const RunResult r = RunIn(dir.path(), {"t"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("t0001.KI2" + kCannotWrite), std::string::npos);
  EXPECT_NE(r.console.find("t0002.KI2" + kCannotWrite), std::string::npos);
  EXPECT_EQ(ReadFile(dir.path() / "t0001.KI2"), "kept");
  EXPECT_TRUE(fs::is_directory(dir.path() / "t0002.KI2"));
  EXPECT_EQ(ReadFile(dir.path() / "t0003.KI2"), reference.at("t0003.KI2"));
  ExpectNoTemporaryFiles(dir.path());
}

// A re-run that cannot write (a file size limit, as a full disk would) reports
// every file and leaves the earlier ones as they were.
TEST(SafeWrites, AFailingRerunLeavesTheEarlierFilesWhole) {
  const auto reference = Reference();
  TempDir dir;
  WriteDatabase(dir.path(), "t");
  ASSERT_EQ(RunIn(dir.path(), {"t"}).status, 0);
  // Under every problem file, over the console (the limit holds for it too).
  std::size_t smallest = SIZE_MAX;
  for (const auto& [name, bytes] : reference) smallest = std::min(smallest, bytes.size());
  RunOptions limit;
  limit.fileSizeLimit = static_cast<long>(smallest) - 1;
  const RunResult r = RunIn(dir.path(), {"t"}, limit);
  ASSERT_LT(r.console.size(), smallest - 1) << "the console needs room under the limit";
  EXPECT_EQ(r.status, 1);
  for (const auto& [name, bytes] : reference) {
    EXPECT_NE(r.console.find(name + kCannotWrite), std::string::npos) << name;
    EXPECT_EQ(ReadFile(dir.path() / name), bytes) << name;
  }
  ExpectNoTemporaryFiles(dir.path());
}

// Two runs of different databases write the same names into one folder at
// once: every file is one run's whole file, never a mix.
TEST(SafeWrites, ConcurrentRunsLeaveOnlyWholeFiles) {
  constexpr int kProblems = 600;
  std::map<std::string, std::string> versions[2];
  for (int v = 0; v < 2; ++v) {
    TempDir dir;
    WriteVersion(dir.path(), v, kProblems);
    ASSERT_EQ(RunIn(dir.path(), {"t"}).status, 0);
    versions[v] = ReadTree(dir.path());
  }
  for (int attempt = 0; attempt < 5; ++attempt) {
    TempDir root;
    for (const char* name : {"a", "b", "out"}) fs::create_directory(root.path() / name);
    WriteVersion(root.path() / "a", 0, kProblems);
    WriteVersion(root.path() / "b", 1, kProblems);
    RunResult ra, rb;
    std::thread a([&] { ra = RunIn(root.path() / "a", {"t", "../out/t"}); });
    std::thread b([&] { rb = RunIn(root.path() / "b", {"t", "../out/t"}); });
    a.join();
    b.join();
    const auto failed = [](const std::string& console) {  // the lines of files not written
      std::string out;
      for (std::size_t at = console.find("\x82\xAA\x8F\x91"); at != std::string::npos;
           at = console.find("\x82\xAA\x8F\x91", at + 1))
        out += console.substr(console.rfind('\n', at) + 1, at - console.rfind('\n', at)) + ";";
      return out;
    };
    EXPECT_EQ(ra.status, 0) << failed(ra.console);
    EXPECT_EQ(rb.status, 0) << failed(rb.console);
    const auto files = ReadTree(root.path() / "out");
    EXPECT_EQ(files.size(), std::size_t{kProblems});
    for (const auto& [name, bytes] : files) {
      const bool whole = bytes == versions[0].at(name) || bytes == versions[1].at(name);
      EXPECT_TRUE(whole) << name;
      if (!whole) break;
    }
    ExpectNoTemporaryFiles(root.path() / "out");
  }
}

// An input that is also a problem file's name (the database, or the solution
// file, linked under it): the name is replaced, never written through, and
// the input is read to its end, unchanged.
TEST(SafeWrites, AnInputUnderAProblemFilesName) {
  const auto reference = Reference();
  for (const char* writers : {"1", "4"}) {
    SCOPED_TRACE(std::string("writers ") + writers);
    TempDir dir;
    WriteDatabase(dir.path(), "t");
    const std::string dia = ReadFile(dir.path() / "t.dia");
    const std::string tjn = ReadFile(dir.path() / "t.tjn");
    fs::create_hard_link(dir.path() / "t.dia", dir.path() / "t0001.KI2");
    fs::create_symlink("t.tjn", dir.path() / "t0002.KI2");
    fs::create_hard_link(dir.path() / "t.tjn", dir.path() / "t0003.KI2");
    const RunResult r = RunIn(dir.path(), {"--writers", writers, "t"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(dir.path() / "t.dia"), dia);
    EXPECT_EQ(ReadFile(dir.path() / "t.tjn"), tjn);
    for (const auto& [name, bytes] : reference) {
      EXPECT_FALSE(fs::is_symlink(dir.path() / name)) << name;
      EXPECT_EQ(ReadFile(dir.path() / name), bytes) << name;
      EXPECT_NE(r.console.find(name + kWritten), std::string::npos) << name;
    }
    ExpectNoTemporaryFiles(dir.path());
  }
}

// A console that cannot be written is said on standard error, and the status
// says it; the problem files are whole all the same.
TEST(SafeWrites, AConsoleThatFailsIsReported) {
  const auto reference = Reference();
  struct Case {
    const char* what;
    RunOptions options;
    bool html = false;
  };
  std::size_t largest = 0;
  for (const auto& [name, bytes] : reference) largest = std::max(largest, bytes.size());
  Case cases[] = {{"a full device", {}},
                  {"closed", {}},
                  {"over a file size limit", {}},
                  {"a pipe whose reader has gone (head, less)", {}},
                  {"a pipe whose reader has gone, with the page", {}, true}};
  cases[0].options.output = "/dev/full";
  cases[1].options.output = "-";
  cases[2].options.fileSizeLimit =
      static_cast<long>(largest);  // every problem file fits, the console does not
  cases[3].options.output = cases[4].options.output = "|";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteLongDatabase(dir.path(), "春の詰将棋", 14);  // a console longer than any file
    const RunResult r =
        RunIn(dir.path(), c.html ? std::vector<std::string>{"--html", "t"} : std::vector<std::string>{"t"},
              c.options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, Sjis("標準出力に書けません。\a\n"));
    for (const auto& [name, bytes] : reference) EXPECT_EQ(ReadFile(dir.path() / name), bytes) << name;
    if (c.html) {
      EXPECT_NE(ReadFile(dir.path() / "t.html").find("</html>"), std::string::npos);
    }
  }
}

// One problem's console text, over the 64 KiB held in memory, goes through a
// temporary file that fails: full, or failing while it is read back. The run
// says its console failed (the status and standard error), the problem files
// are whole, and where the file was full nothing of the console is lost.
TEST(SafeWrites, ATemporaryFileThatFailsIsAFailedConsole) {
  TempDir ref;
  const auto prepare = [](const fs::path& dir) {
    WriteRecords(dir / "t.dia", {SpringProblem(), SpringProblem()});
    std::string tjn = Solutions({"1 22金合まで1手詰"});
    for (int i = 0; i < 10000; ++i) tjn += "1 stale\r\n";  // a line each on the console
    tjn += Solutions({"2 22金合まで1手詰"});
    WriteFile(dir / "t.tjn", tjn);
  };
  prepare(ref.path());
  const RunResult whole = RunIn(ref.path(), {"t"});
  ASSERT_EQ(whole.status, 0);
  ASSERT_GT(whole.console.size(), 200'000u);
  struct Case {
    const char* what;
    const char* fault;
    bool complete;  // the console still holds every byte
  };
  for (const Case& c : {Case{"a full temporary folder", "RANZO_FAULT_TEMP_FULL=1", true},
                        Case{"a read that fails", "RANZO_FAULT_TEMP_READ=70000", false}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare(dir.path());
    RunOptions o;
    o.env = {"LD_PRELOAD=" FAULT_READ_LIB, c.fault, "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1"};
    const RunResult r = RunIn(dir.path(), {"t"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, Sjis("標準出力に書けません。\a\n"));
    if (c.complete) {
      EXPECT_EQ(r.console, whole.console);
    } else {
      EXPECT_LT(r.console.size(), whole.console.size());
    }
    for (const char* name : {"t0001.KI2", "t0002.KI2"})
      EXPECT_EQ(ReadFile(dir.path() / name), ReadFile(ref.path() / name)) << name;
  }
}

// Problems of many solution lines are not held side by side, nor each twice:
// twenty of 100,000 lines (a file of 1.9 MB each) convert within 64 MB of
// address space, with four writers, every file whole.
TEST(SafeWrites, ProblemsOfManyLinesDoNotFillTheMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
  if (std::getenv("RANZO_WRAPPER") != nullptr) GTEST_SKIP() << "a wrapper takes memory of its own";
  constexpr int kProblems = 20, kLines = 100'000;
  const auto prepare = [](const fs::path& dir) {
    WriteRecords(dir / "t.dia", std::vector<RecordBuilder>(kProblems, SpringProblem()));
    std::ofstream tjn(dir / "t.tjn", std::ios::binary);
    for (int n = 1; n <= kProblems; ++n) {
      const std::string line = std::to_string(n) + " " + Sjis("24飛同玉23金/") + "\r\n";
      for (int i = 1; i < kLines; ++i) tjn << line;
      tjn << std::to_string(n) << " " << Sjis("12玉13飛成まで5手詰") << "\r\n";
    }
  };
  TempDir free, limited;
  prepare(free.path());
  prepare(limited.path());
  ASSERT_EQ(RunIn(free.path(), {"t"}).status, 0);
  RunOptions limit;
  limit.memoryLimit = 64l << 20;
  const RunResult r = RunIn(limited.path(), {"--writers", "4", "t"}, limit);
  EXPECT_EQ(r.status, 0) << r.errors;
  const auto expected = ReadTree(free.path());
  const auto written = ReadTree(limited.path());
  EXPECT_EQ(written.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    if (name == "t.tjn" || name == "t.dia") continue;
    EXPECT_GT(bytes.size(), 1'800'000u) << name;
    const auto it = written.find(name);
    EXPECT_TRUE(it != written.end() && it->second == bytes) << name;
  }
}

// What one problem prints does not stay in memory: 100 MB of stale lines in
// front of the second problem's (each gets its line on the console) convert
// within 64 MB of address space, with the console complete and in order.
TEST(SafeWrites, OneProblemsConsoleTextDoesNotFillTheMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
  if (std::getenv("RANZO_WRAPPER") != nullptr) GTEST_SKIP() << "a wrapper takes memory of its own";
  TempDir dir;
  WriteRecords(dir.path() / "t.dia", {SpringProblem(), SpringProblem()});
  {
    std::ofstream tjn(dir.path() / "t.tjn", std::ios::binary);
    tjn << Solutions({"1 22金合まで1手詰"});
    const std::string stale = "1 " + std::string(60, 'x') + "\r\n";
    const std::size_t lines = (100u << 20) / stale.size();
    for (std::size_t i = 0; i < lines; ++i) tjn << stale;
    tjn << Solutions({"2 22金合まで1手詰"});
  }
  RunOptions limit;
  limit.memoryLimit = 64l << 20;
  limit.output = (dir.path() / "console.txt").string();
  const RunResult r = RunIn(dir.path(), {"t"}, limit);
  EXPECT_EQ(r.status, 0) << r.errors;
  std::ifstream console(dir.path() / "console.txt", std::ios::binary);
  std::size_t stale = 0;
  bool secondFile = false, out = false;
  for (std::string l; std::getline(console, l);) {
    if (l == Sjis("手順の順序が違います。(1)\a")) {
      ++stale;
      out = out || !secondFile;  // every one behind the second file's line
    }
    if (l == Sjis("t0002.KI2を出力しました。")) secondFile = true;
  }
  EXPECT_TRUE(secondFile);
  EXPECT_FALSE(out);
  EXPECT_EQ(stale, (100u << 20) / 64);
  EXPECT_NE(ReadFile(dir.path() / "t0002.KI2").find(Sjis("▲22金打")), std::string::npos);
}

#endif

}  // namespace
}  // namespace ranzo::test
