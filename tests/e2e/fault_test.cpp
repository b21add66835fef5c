// Faults of the file system around a run: inputs that cannot be read or fail
// while they are read, outputs that cannot be written. Whatever happens, every
// problem is either written whole or reported, and a failure ends in exit
// status 0 only where every problem file was still written (a solution file
// that cannot be read: the problems are written without solutions).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "support/e2e.h"
#include "support/problems.h"

namespace ranzo::test {
namespace {

const std::string kWritten = AsConsole(Sjis("を出力しました。\n"));
const std::string kCannotWrite = AsConsole(Sjis("が書けません。\a\n"));
const std::string kCannotRead = AsConsole(Sjis("が読めません。\a\n"));

// A folder the unprivileged run can work in.
void OpenUp(const fs::path& dir) { fs::permissions(dir, fs::perms::all); }

// Windows has no user to switch to: the cases that need permissions to count
// are POSIX only, the others run as they are.
RunOptions Unprivileged() {
  RunOptions o;
#ifndef _WIN32
  o.unprivileged = true;
#endif
  return o;
}

#ifndef FAULT_READ_LIB
#define FAULT_READ_LIB ""  // no read shim in the Windows build; its tests are skipped there
#endif

RunOptions FailingRead(const std::string& suffix, std::size_t after) {
  RunOptions o;
  o.env = {"LD_PRELOAD=" FAULT_READ_LIB, "RANZO_FAULT_FILE=" + suffix,
           "RANZO_FAULT_AFTER=" + std::to_string(after),
           "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1"};
  return o;
}

// The problem file whose name ends in name is written, but its close fails.
RunOptions FailingClose(const std::string& name) {
  RunOptions o;
  o.env = {"LD_PRELOAD=" FAULT_READ_LIB, "RANZO_FAULT_CLOSE=" + name,
           "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1"};
  return o;
}

// The three problems of these tests; the second has a solution long enough
// to push its file over a limit that the others stay under.
void WriteThree(const fs::path& dir, bool withSolutions) {
  WriteRecords(dir / "t.dia", {SpringProblem(), SnowProblem(), SpringProblem()});
  if (!withSolutions) return;
  std::string tjn = Solutions({"1 22金合まで1手詰"});
  for (int i = 0; i < 20; ++i) tjn += Solutions({"2 24飛同玉23金/"});
  tjn += Solutions({"2 12玉まで3手詰", "3 22金合まで1手詰"});
  WriteFile(dir / "t.tjn", tjn);
}

// The files of an undisturbed run, to compare against.
std::map<std::string, std::string> Reference(bool withSolutions) {
  TempDir dir;
  WriteThree(dir.path(), withSolutions);
  EXPECT_EQ(RunIn(dir.path(), {"t"}).status, 0);
  auto files = ReadTree(dir.path());
  files.erase("t.dia");
  files.erase("t.tjn");
  return files;
}

std::size_t Count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += word.size()) ++n;
  return n;
}

// Every file announced as written is there and byte-identical to the
// undisturbed run's; every other problem is reported as not written.
void ExpectWholeOrReported(const RunResult& r, const fs::path& dir, const std::string& base,
                           const std::map<std::string, std::string>& reference) {
  for (const auto& [name, bytes] : reference) {
    const std::string path = base + name.substr(1);  // "t0001.KI2" -> base + "0001.KI2"
    if (r.console.find(path + kWritten) != std::string::npos) {
      EXPECT_EQ(ReadFile(dir / path), bytes) << path;
    } else {
      EXPECT_NE(r.console.find(path + kCannotWrite), std::string::npos) << path << " lost silently\n"
                                                                        << r.console;
    }
  }
}

TEST(Faults, DatabaseCannotBeRead) {
  struct Case {
    const char* what;
    void (*prepare)(const fs::path&);
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}},
      {"a folder in its place", [](const fs::path& d) { fs::create_directory(d / "t.dia"); }},
#ifndef _WIN32
      {"no read permission",
       [](const fs::path& d) {
         WriteThree(d, true);
         fs::permissions(d / "t.dia", fs::perms::none);
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    OpenUp(dir.path());
    c.prepare(dir.path());
    const RunResult r = RunIn(dir.path(), {"t"}, Unprivileged());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.console.substr(r.console.find("t.dia")), "t.dia" + kCannotRead);
    EXPECT_FALSE(fs::exists(dir.path() / "t0001.KI2"));
    EXPECT_FALSE(fs::exists(dir.path() / "t0001.BOD"));
  }
}

// A read error half way through the second record: the first problem is
// written whole, the failure is reported, and the exit status says so.
TEST(Faults, DatabaseFailsWhileRead) {
  RANZO_SKIP_ON_WINDOWS("a read that fails half way needs the LD_PRELOAD shim");
  const auto reference = Reference(true);
  TempDir dir;
  WriteThree(dir.path(), true);
  const RunResult r = RunIn(dir.path(), {"t"}, FailingRead("t.dia", 330 + 165));
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(ReadFile(dir.path() / "t0001.KI2"), reference.at("t0001.KI2"));
  EXPECT_FALSE(fs::exists(dir.path() / "t0002.KI2"));
  const std::string tail = "t0001.KI2" + kWritten + "t.dia" + kCannotRead;
  EXPECT_EQ(r.console.substr(r.console.size() - tail.size()), tail);
}

// A read error part way through a longer database: before the first record,
// in the middle, before the last. With one writer or several, every problem
// read before it is written and announced, in order, exactly as a run of
// those records alone, and then the failure.
TEST(Faults, DatabaseFailsPartWayWithEveryWriter) {
  RANZO_SKIP_ON_WINDOWS("a read that fails half way needs the LD_PRELOAD shim");
  constexpr int kProblems = 60;
  const auto prepare = [](const fs::path& d, int records) {
    std::vector<RecordBuilder> all;
    all.reserve(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i) all.push_back(i % 3 == 0 ? SnowProblem() : SpringProblem());
    WriteRecords(d / "t.dia", all);
    std::string tjn;
    for (int n = 1; n <= kProblems; ++n) {
      const std::string line = std::to_string(n) + " " + Sjis("22金合まで1手詰") + "\r\n";
      tjn += n % 7 == 0 ? line + line : line;  // a stale line now and then: a console line of its own
    }
    WriteFile(d / "t.tjn", tjn);
  };
  const auto problemFiles = [](const fs::path& d) {
    auto files = ReadTree(d);
    files.erase("t.dia");
    files.erase("t.tjn");
    return files;
  };
  for (const int before : {0, 1, 37, kProblems - 1}) {
    TempDir alone;
    prepare(alone.path(), before);
    const RunResult expected = RunIn(alone.path(), {"t"});
    ASSERT_EQ(expected.status, 0);
    for (const char* writers : {"1", "4"}) {
      SCOPED_TRACE(std::to_string(before) + " records before the failure, writers " + writers);
      TempDir dir;
      prepare(dir.path(), kProblems);
      const RunResult r = RunIn(dir.path(), {"--writers", writers, "t"},
                                FailingRead("t.dia", before * std::size_t{330} + 165));
      EXPECT_EQ(r.status, 255);
      EXPECT_EQ(r.console, expected.console + "t.dia" + kCannotRead);
      EXPECT_EQ(problemFiles(dir.path()), problemFiles(alone.path()));
    }
  }
}

// A database that is a pipe ends when its writer closes it: the whole
// records are converted, the partial one is no record, as with a file.
TEST(Faults, DatabaseFromAPipe) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a FIFO (mkfifo)";
#else
  TempDir dir;
  ASSERT_EQ(mkfifo((dir.path() / "t.dia").c_str(), 0644), 0);
  std::thread writer([&] {
    const int fd = open((dir.path() / "t.dia").c_str(), O_WRONLY);
    const std::string bytes = SpringProblem().Bytes() + SnowProblem().Bytes() + std::string(100, 'x');
    for (std::size_t at = 0; at < bytes.size(); at += 97)
      if (write(fd, bytes.data() + at, std::min<std::size_t>(97, bytes.size() - at)) < 0) break;
    close(fd);
  });
  const RunResult r = RunIn(dir.path(), {"t"});
  writer.join();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Count(r.console, kWritten), 2u);
  EXPECT_TRUE(fs::exists(dir.path() / "t0002.BOD"));
  EXPECT_FALSE(fs::exists(dir.path() / "t0003.BOD"));
#endif
}

TEST(Faults, SolutionFileCannotBeRead) {
  const auto reference = Reference(false);
  struct Case {
    const char* what;
    void (*prepare)(const fs::path&);
  };
  const Case cases[] = {
#ifndef _WIN32
      {"no read permission", [](const fs::path& d) { fs::permissions(d / "t.tjn", fs::perms::none); }},
#endif
      {"a folder in its place",
       [](const fs::path& d) {
         fs::remove(d / "t.tjn");
         fs::create_directory(d / "t.tjn");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    OpenUp(dir.path());
    WriteThree(dir.path(), true);
    c.prepare(dir.path());
    const RunResult r = RunIn(dir.path(), {"t"}, Unprivileged());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.console.find("t.tjn" + kCannotRead), std::string::npos);
    EXPECT_EQ(Count(r.console, kWritten), 3u);
    for (const auto& [name, bytes] : reference) EXPECT_EQ(ReadFile(dir.path() / name), bytes) << name;
  }
}

// The solution file fails after the first problem's line: the rest of the
// run has no solutions, which is reported, and the exit status is 255.
TEST(Faults, SolutionFileFailsWhileRead) {
  RANZO_SKIP_ON_WINDOWS("a read that fails half way needs the LD_PRELOAD shim");
  TempDir dir;
  WriteThree(dir.path(), true);
  const std::size_t firstLine = Solutions({"1 22金合まで1手詰"}).size();
  const RunResult r = RunIn(dir.path(), {"t"}, FailingRead("t.tjn", firstLine));
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(Count(r.console, "t.tjn" + kCannotRead), 1u);
  EXPECT_EQ(Count(r.console, kWritten), 3u);
  EXPECT_NE(ReadFile(dir.path() / "t0001.KI2").find(Sjis("まで1手詰")), std::string::npos);
  EXPECT_EQ(ReadFile(dir.path() / "t0003.KI2").find(Sjis("まで")), std::string::npos);
}

TEST(Faults, OutputCannotBeWritten) {
  struct Case {
    const char* what;
    const char* base;
    RunOptions options;
    void (*prepare)(const fs::path&);
  };
  RunOptions small;
  small.fileSizeLimit = 500;  // below every problem file
  const Case cases[] = {
      {"missing folder", "nowhere/p", {}, nullptr},
#ifndef _WIN32
      {"read-only folder", "ro/p", Unprivileged(),
       [](const fs::path& d) {
         fs::create_directories(d / "ro");
         fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
       }},
      {"file size limit", "p", small, nullptr},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    OpenUp(dir.path());
    WriteThree(dir.path(), true);
    if (c.prepare) c.prepare(dir.path());
    const RunResult r = RunIn(dir.path(), {"t", c.base}, c.options);
    EXPECT_EQ(r.status, 1);  // problem files left unwritten
    EXPECT_EQ(Count(r.console, kWritten), 0u);
    EXPECT_EQ(Count(r.console, kCannotWrite), 3u);
    // The lines of every problem were still read: the third got its own.
    EXPECT_EQ(Count(r.console, Sjis("*手順なし")), 0u);
  }
}

// The limit lies between the sizes of the files: the big second one fails,
// the others are written whole and byte for byte.
TEST(Faults, DiskFullHalfWay) {
  RANZO_SKIP_ON_WINDOWS("needs a file size limit (RLIMIT_FSIZE)");
  const auto reference = Reference(true);
  const auto small = std::max(reference.at("t0001.KI2").size(), reference.at("t0003.KI2").size());
  ASSERT_LT(small, reference.at("t0002.KI2").size());
  TempDir dir;
  WriteThree(dir.path(), true);
  RunOptions limit;
  limit.fileSizeLimit = static_cast<long>(small);
  const RunResult r = RunIn(dir.path(), {"t"}, limit);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("t0002.KI2" + kCannotWrite), std::string::npos);
  ExpectWholeOrReported(r, dir.path(), "t", reference);
  EXPECT_EQ(Count(r.console, kWritten), 2u);
}

// A close that fails after every byte was written (a delayed write error):
// the file is reported, not announced, nothing of it is left, and the run
// goes on with the next problem. A full disk or a file size limit fails a
// write, never the close (DiskFullHalfWay), and a name linked to /dev/full is
// replaced, not written through: the preloaded shim makes the close fail.
TEST(Faults, FailingCloseIsReported) {
  RANZO_SKIP_ON_WINDOWS("a failing close needs the LD_PRELOAD shim");
  const auto reference = Reference(true);
  TempDir dir;
  WriteThree(dir.path(), true);
  const RunResult r = RunIn(dir.path(), {"t"}, FailingClose("t0002.KI2"));
  EXPECT_EQ(r.status, 1);  // a problem file left unwritten
  EXPECT_NE(r.console.find("t0002.KI2" + kCannotWrite), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("t0002.KI2" + kWritten), std::string::npos) << r.console;
  EXPECT_EQ(Count(r.console, kWritten), 2u);
  EXPECT_FALSE(fs::exists(dir.path() / "t0002.KI2"));
  ExpectWholeOrReported(r, dir.path(), "t", reference);
}

}  // namespace
}  // namespace ranzo::test
