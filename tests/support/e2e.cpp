#include "support/e2e.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace ranzo::test {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::map<std::string, std::string> ReadTree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = ReadFile(entry.path());
  return files;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "ranzo_e2e_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Make read-only folders of a test removable again.
  for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_directory()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

RunResult RunIn(const fs::path& dir, const std::vector<std::string>& args, const RunOptions& options) {
  return RunProgram(RANZO32_EXE, args, dir.string(), options);
}

void RunScenario(const Scenario& s) {
  SCOPED_TRACE("scenario " + s.name);
  TempDir dir;
  if (s.prepare) s.prepare(dir.path());
  const auto inputs = ReadTree(dir.path());
  const RunResult r = RunIn(dir.path(), s.args, s.options);

  // What the run left: new files, and inputs it changed.
  std::map<std::string, std::string> produced;
  for (const auto& [name, bytes] : ReadTree(dir.path())) {
    const auto in = inputs.find(name);
    if (in == inputs.end() || in->second != bytes) produced[name] = bytes;
  }
  for (const auto& [name, bytes] : inputs)
    EXPECT_TRUE(fs::exists(dir.path() / name)) << "input removed: " << name;

  const fs::path fixture = fs::path(FIXTURE_DIR) / "e2e" / s.name;
  if (std::getenv("RANZO_UPDATE_FIXTURES") != nullptr) {
    fs::remove_all(fixture);
    WriteFile(fixture / "stdout", r.console);
    WriteFile(fixture / "status", std::to_string(r.status) + "\n");
    for (const auto& [name, bytes] : produced) WriteFile(fixture / "files" / name, bytes);
    return;
  }
  ASSERT_TRUE(fs::exists(fixture / "stdout")) << "no fixture " << fixture;
  EXPECT_EQ(r.status, std::stoi(ReadFile(fixture / "status")));
  EXPECT_EQ(r.console, ReadFile(fixture / "stdout"));
  const auto expected = ReadTree(fixture / "files");
  for (const auto& [name, bytes] : expected) {
    const auto it = produced.find(name);
    if (it == produced.end()) {
      ADD_FAILURE() << "missing file " << name;
    } else {
      EXPECT_EQ(it->second, bytes) << "file " << name;
    }
  }
  for (const auto& [name, bytes] : produced)
    EXPECT_TRUE(expected.count(name)) << "unexpected file " << name;
}

}  // namespace ranzo::test
