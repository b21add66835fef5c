// A whole solution file against a run of N problems (N from the first byte).
// Checks that the reader keeps its promises: at most one no-solution mark a
// problem, on the console and as the last line of its file, and every line
// written whole, with its line end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/sjis.h"
#include "property.h"
#include "solution/reader.h"

using namespace ranzo;

namespace {

std::size_t Count(const std::string& s, std::string_view word) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = s.find(word, at)) != std::string::npos; at += word.size()) ++n;
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int problems = 1 + data[0] % 32;
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb");
  if (size == 1) file = std::tmpfile();
  if (file == nullptr) return 0;

  SolutionReader reader;
  reader.Attach(file);
  for (int number = 1; number <= problems; ++number) {
    std::string text = "body\n";
    StringConsole console;  // holds only the reader's own messages, never move text
    reader.AppendSolutionLines(number, text, console);
    const std::size_t marks = Count(console.text, sjis::kNoSolution);
    Check(marks <= 1);
    if (marks == 1)
      Check(text.size() >= sjis::kNoSolution.size() &&
            text.compare(text.size() - sjis::kNoSolution.size(), std::string::npos, sjis::kNoSolution) == 0);
    Check(text.back() == '\n');
  }
  reader.CloseSolutionFile();
  std::fclose(file);
  return 0;
}
