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

namespace ranzo::test {

namespace fs = std::filesystem;

// Every regular file below dir, by its path relative to dir, with its bytes.
std::map<std::string, std::string> ReadTree(const fs::path& dir);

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
};

// Runs the scenario in a temporary folder and compares everything with its fixture.
void RunScenario(const Scenario& scenario);

RunResult RunIn(const fs::path& dir, const std::vector<std::string>& args, const RunOptions& options = {});

}  // namespace ranzo::test
