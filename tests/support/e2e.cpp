/*
 * Runs the program end to end in a temporary folder and compares its exit status, console bytes
 * and files with a recorded fixture, or records that fixture when RANZO_UPDATE_FIXTURES is set.
 * File names are handled as byte strings and converted at the file system's edge; the platform
 * branches hide how names, line ends and temporary folders differ.
 */
#include "support/e2e.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace ranzo::test {

#ifdef _WIN32
fs::path PathOf(const std::string& bytes) {
  std::wstring wide(bytes.size(), L'\0');
  // The flag makes the call return 0 on bytes that are no valid text, which fails the test; empty
  // input gives 0 too and is let through.
  const int n =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                          wide.data(), static_cast<int>(wide.size()));
  EXPECT_TRUE(n > 0 || bytes.empty()) << "not a name of the ANSI code page: " << bytes;
  wide.resize(n > 0 ? n : 0);
  return fs::path(wide);
}

std::string BytesOf(const fs::path& path) {
  // The generic form has forward slashes, so the names match those of a fixture recorded on
  // another platform.
  const std::wstring wide = path.generic_wstring();
  std::string bytes(4 * wide.size(), '\0');
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, &lost);
  EXPECT_FALSE(lost) << "a name outside the ANSI code page";
  bytes.resize(n > 0 ? n : 0);
  return bytes;
}

// Each line feed gains a carriage return, even behind an existing one: "a\r\n" becomes "a\r\r\n".
std::string AsConsole(const std::string& written) {
  std::string console;
  for (const char c : written) {
    if (c == '\n') console.push_back('\r');
    console.push_back(c);
  }
  return console;
}

namespace {
// The inverse of AsConsole, for RANZO_UPDATE_FIXTURES.
std::string AsWritten(const std::string& console) {
  std::string written;
  // Only a carriage return right before a line feed is dropped; a lone one, or one at the very
  // end, stays.
  for (std::size_t i = 0; i < console.size(); ++i)
    if (console[i] != '\r' || i + 1 == console.size() || console[i + 1] != '\n')
      written.push_back(console[i]);
  return written;
}
}  // namespace
#else
fs::path PathOf(const std::string& bytes) { return fs::path(bytes); }
std::string BytesOf(const fs::path& path) { return path.string(); }
std::string AsConsole(const std::string& written) { return written; }
namespace {
std::string AsWritten(const std::string& console) { return console; }
}  // namespace
#endif

// Binary mode keeps line ends as they are. A file that cannot be opened reads as empty, so its
// absence has to be checked separately.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Only regular files are listed, so an empty folder goes unnoticed. A missing folder gives an
// empty map, which suits a fixture whose run left no files.
std::map<std::string, std::string> ReadTree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[BytesOf(fs::relative(entry.path(), dir))] = ReadFile(entry.path());
  return files;
}

#ifdef _WIN32
TempDir::TempDir() {
  static std::atomic<unsigned> count{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = fs::temp_directory_path() /
            ("ranzo_e2e_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(count++));
    std::error_code ec;
    // False means the name is already taken or creation failed; the next attempt uses the next
    // count.
    if (fs::create_directory(path_, ec)) return;
  }
  ADD_FAILURE() << "no temporary folder";
}
#else
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "ranzo_e2e_XXXXXX").string();
  // mkdtemp replaces the X's in place, so the path is taken from pattern only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}
#endif

// Each folder gets its permissions before the iterator steps into it, and all of them before
// remove_all. Errors go into ec, since a destructor must not throw.
TempDir::~TempDir() {
  std::error_code ec;
  // Make read-only folders of a test removable again.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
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
  // Taken after prepare and before the run, so that prepared files count as output only if their
  // bytes change.
  const auto inputs = ReadTree(dir.path());
  const RunResult r = RunIn(dir.path(), s.args, s.options);

  // What the run left: new files, and inputs it changed.
  std::map<std::string, std::string> produced;
  for (const auto& [name, bytes] : ReadTree(dir.path())) {
    const auto in = inputs.find(name);
    if (in == inputs.end() || in->second != bytes) produced[name] = bytes;
  }
  for (const auto& [name, bytes] : inputs)
    EXPECT_TRUE(fs::exists(dir.path() / PathOf(name))) << "input removed: " << name;

  const fs::path fixture = fs::path(FIXTURE_DIR) / "e2e" / s.name;
  // Being set is enough, whatever the value.
  if (std::getenv("RANZO_UPDATE_FIXTURES") != nullptr) {
    // Here the names on disk are the mapped ones, not those the fixture uses, so recording them is
    // refused.
    if (s.localName) {
      ADD_FAILURE() << "the fixture " << s.name << " is written by the Windows build";
      return;
    }
    // Clears files of an earlier recording, which would otherwise still be expected.
    fs::remove_all(fixture);
    WriteFile(fixture / "stdout", AsWritten(r.console));
    WriteFile(fixture / "status", std::to_string(r.status) + "\n");
    for (const auto& [name, bytes] : produced) WriteFile(fixture / "files" / PathOf(name), bytes);
    return;
  }
  ASSERT_TRUE(fs::exists(fixture / "stdout")) << "no fixture " << fixture;
  EXPECT_EQ(r.status, std::stoi(ReadFile(fixture / "status")));
  EXPECT_EQ(r.console, AsConsole(ReadFile(fixture / "stdout")));
  std::map<std::string, std::string> expected;
  // The produced names are local ones, so the fixture's names are mapped before comparing.
  for (const auto& [name, bytes] : ReadTree(fixture / "files"))
    expected[s.localName ? s.localName(name) : name] = bytes;
  for (const auto& [name, bytes] : expected) {
    const auto it = produced.find(name);
    if (it == produced.end()) {
      ADD_FAILURE() << "missing file " << name;
    } else {
      EXPECT_EQ(it->second, bytes) << "file " << name;
    }
  }
  // The loop above finds missing and differing files; this one finds those the fixture does not
  // know.
  for (const auto& [name, bytes] : produced) EXPECT_TRUE(expected.count(name)) << "unexpected file " << name;
}

}  // namespace ranzo::test
