// End-to-end runs of the built program against expected files kept under
// tests/fixtures/e2e/<name>/: "stdout" (the console bytes), "status" (the exit
// status) and "files/" (every file the run must leave, byte for byte).
// RANZO_UPDATE_FIXTURES=1 writes the files of a run there instead, for review.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/process.h"

// Ends a test in the Windows build, where what it needs does not exist.
#ifdef _WIN32
#define RANZO_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define RANZO_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

namespace ranzo::test {

namespace fs = std::filesystem;

// Every regular file below dir, by its path relative to dir ("/" between
// folders, Shift_JIS names as their bytes), with its bytes.
std::map<std::string, std::string> ReadTree(const fs::path& dir);

// A file name of Shift_JIS bytes as a path, and back. On Windows the file system
// reads the bytes in the ANSI code page (932 in the tests), as the program's own
// narrow calls do; a path made straight from a std::string would not.
fs::path PathOf(const std::string& bytes);
std::string BytesOf(const fs::path& path);

// The console bytes of a Windows program whose standard output is a file: every
// "\n" written reaches the file as CR LF. Elsewhere the bytes unchanged.
std::string AsConsole(const std::string& written);

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes);

// A fresh, empty folder for one test, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Scenario {
  std::string name;
  std::vector<std::string> args;
  std::function<void(const fs::path&)> prepare;  // writes the input files
  RunOptions options;
  // The name this build gives a file of the fixture, where that differs: the
  // fixtures of the Windows build's folders, run on Linux. Such fixtures are
  // written by the Windows build.
  std::function<std::string(const std::string&)> localName = nullptr;
};

// Runs the scenario in a temporary folder and compares everything with its fixture.
void RunScenario(const Scenario& scenario);

RunResult RunIn(const fs::path& dir, const std::vector<std::string>& args, const RunOptions& options = {});

}  // namespace ranzo::test
