#include "solution/reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "support/record_builder.h"

namespace ranzo {
namespace {

using test::Sjis;

struct Lines {
  std::string text;     // the solution lines appended to its file
  std::string console;  // what reading them printed
};

// Reads a solution file of these bytes for problems 1 to count.
std::vector<Lines> ReadBytes(const std::string& bytes, int count) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  std::vector<Lines> problems(count);
  {
    SolutionReader reader;
    reader.Attach(file);
    for (int n = 1; n <= count; ++n) {
      StringConsole console;
      reader.AppendSolutionLines(n, problems[n - 1].text, console);
      problems[n - 1].console = console.text;
    }
  }
  std::fclose(file);
  return problems;
}

// Reads a solution file of UTF-8 lines (each ended by CR LF) for problems 1 to count.
std::vector<Lines> Read(const std::vector<std::string>& lines, int count) {
  std::string bytes;
  for (const std::string& line : lines) bytes += Sjis(line) + "\r\n";
  return ReadBytes(bytes, count);
}

std::string OutOfOrder(const std::string& number) {
  return std::string(sjis::kOutOfOrder) + number + ")\a\n";
}

const std::string kNoSolution(sjis::kNoSolution);
const std::string kMateInOne = Sjis("▲22金打\nまで1手詰\n");

// A line holding 以下 closes its problem like a closing line: the lines of
// the same number behind it are stale by the time the next problem reads
// them, and are dropped (with the message when they carry their number),
// so that the next problem still gets its own lines.
TEST(SolutionReader, LinesBehindAnIkaLineAreDropped) {
  const struct {
    const char* closing;  // the second line of problem 1
    const char* text;     // problem 1's lines as written
  } cases[] = {
      {"1 23金以下逃れ", "▲24飛▽同玉\n▲23金\n*以下逃れ\n\n"},
      // Without / or a closing phrase, the line end is copied into the move line.
      {"1 23金以下同様", "▲24飛▽同玉\n▲23金以引▽同様\r\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closing);
    const auto problems = Read({"1 24飛同玉/", c.closing, "1 12玉13金まで5手詰", "", "2 22金合まで1手詰"}, 2);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].text, Sjis(c.text));
    EXPECT_EQ(problems[0].console, "");
    // The numbered line is reported; the empty one counts for problem 1 too, silently.
    EXPECT_EQ(problems[1].console, OutOfOrder("1"));
    EXPECT_EQ(problems[1].text, kMateInOne);
  }
}

// A line number beyond the range of int counts as the largest int, one below
// it as the smallest: never as the number its low bits would give (2^32 + 1
// is no 1, nor is -(2^32 - 1)).
TEST(SolutionReader, LineNumbersBeyondIntSaturate) {
  // Larger than every problem number: the line waits for a problem that never
  // comes, and every problem from here on has no solution lines.
  for (const char* number : {"99999999999", "4294967297", "123456789012345678901234567890"}) {
    SCOPED_TRACE(number);
    const auto problems = Read({std::string(number) + " 22金合まで1手詰", "1 22金合まで1手詰"}, 2);
    ASSERT_EQ(problems.size(), 2u);
    for (const Lines& p : problems) {
      EXPECT_EQ(p.text, kNoSolution);
      EXPECT_EQ(p.console, kNoSolution);
    }
  }
  // Smaller than every problem number: stale, dropped with its number as
  // the smallest int; the next line serves problem 1.
  for (const char* number : {"-99999999999", "-4294967295", "-123456789012345678901234567890"}) {
    SCOPED_TRACE(number);
    const auto problems = Read({std::string(number) + " 22金合まで1手詰", "1 22金合まで1手詰"}, 1);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].console, OutOfOrder("-2147483648"));
    EXPECT_EQ(problems[0].text, kMateInOne);
  }
}

// Every line end ends a line, a carriage return alone too, and a line of any
// length comes whole; one over kMaxSolutionLine bytes is said and left out
// whole, and the problems behind it keep their lines.
TEST(SolutionReader, LineEndsAndLongLines) {
  const std::string one = Sjis("1 22金合まで1手詰");
  const std::string two = Sjis("2 22金合まで1手詰");
  const std::string mate = kMateInOne;
  std::string moves;  // 400 moves: 1,600 bytes
  for (int i = 0; i < 400; ++i) moves += Sjis("12銀");
  std::string manyMoves;
  for (int i = 0; i < 400; ++i)
    manyMoves += std::string(i % 10 == 0 && i > 0 ? "\n" : "") + Sjis(i % 2 == 0 ? "▲12銀" : "▽12銀");
  manyMoves += Sjis("\nまで1手詰\n");
  const auto padded = [](std::size_t n, const std::string& head) {  // n bytes, CR LF included
    return head + std::string(n - head.size() - 2 - 2, ' ') + Sjis("詰") + "\r\n";
  };
  const std::string tooLong = std::string(sjis::kLineTooLong) + "1)\a\n";
  const struct {
    const char* what;
    std::string bytes;
    std::string first, second;  // the two problems' texts
    std::string console;        // the first problem's
  } cases[] = {
      {"line feeds", one + "\n" + two + "\n", mate, mate, ""},
      {"carriage returns alone", one + "\r" + two + "\r", mate, mate, ""},
      {"a carriage return alone at the end", one + "\r\n" + two + "\r", mate, mate, ""},
      {"mixed", one + "\r" + two + "\r\n", mate, mate, ""},
      // A line ends at its first NUL for every use, and still at its line end.
      {"a NUL in a line", "1 " + Sjis("24飛") + std::string(1, '\0') + "zz\r\n" + one + "\r\n" + two + "\r\n",
       Sjis("▲24飛\n▽22金打\nまで1手詰\n"), mate, ""},
      {"400 moves on one line", "1 " + moves + Sjis("まで1手詰") + "\r\n" + two + "\r\n", manyMoves, mate,
       ""},
      {"a line of exactly the limit", padded(kMaxSolutionLine, Sjis("1 22金合まで")) + two + "\r\n",
       Sjis("▲22金打\nまで") + std::string(kMaxSolutionLine - 16, ' ') + Sjis("詰") + "\n", mate, ""},
      {"a line one byte over it", padded(kMaxSolutionLine + 1, Sjis("1 22金合まで")) + two + "\r\n",
       kNoSolution, mate, tooLong + kNoSolution},
      {"a line far over it, ended by a carriage return alone",
       "1 " + std::string(3 * kMaxSolutionLine, 'x') + "\r" + two + "\r\n", kNoSolution, mate,
       tooLong + kNoSolution},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto problems = ReadBytes(c.bytes, 2);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].text, c.first);
    EXPECT_EQ(problems[0].console, c.console);
    EXPECT_EQ(problems[1].text, c.second);
    EXPECT_EQ(problems[1].console, "");
  }
}

}  // namespace
}  // namespace ranzo
