// A record in, the problem file body and the console bytes out, in memory.
// Besides crashes it checks the shape of the body: the lines its fields call
// for, the diagram rows of 27 bytes between their bars, the hand lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/sjis.h"
#include "output/writer.h"
#include "problem/problem.h"
#include "property.h"

using namespace ranzo;

namespace {

std::size_t LineFeeds(std::string_view s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

// The number of line feeds the body must hold: one per line, plus those that
// field texts bring along.
std::size_t ExpectedLineFeeds(const Problem& p) {
  std::size_t n = 0;
  auto line = [&n](bool shown, std::string_view text) { n += shown ? 2 * (1 + LineFeeds(text)) : 0; };
  n += 1 + LineFeeds(p.numberText);
  line(p.title[0] != ' ', p.title);
  line(true, p.author);
  line(p.magazine[0] != 0, std::string(p.magazine) + (p.page[0] != 0 ? p.page : ""));
  line(p.date[0] != ' ', p.date[0] == '1' ? "" : p.date);
  line(p.source[0] != 0, p.source);
  n += 1 + (p.moveCount >= 1);
  line(p.completeness >= '0' && p.completeness <= '5', "");
  line(p.classification >= '1' && p.classification <= '3', "");
  line(p.remarks[0] != 0, p.remarks);
  return n + 2 + 1 + 1 + 9 + 1;  // hand lines, header, frames, rows
}

bool IsPieceName(std::string_view two) {
  for (std::string_view name : sjis::kPieceNames)
    if (two == name) return true;
  return false;
}

void CheckDiagram(const std::string& body) {
  const std::size_t header = body.find(sjis::kColumnHeader);
  Check(header != std::string::npos);
  std::size_t at = header + sjis::kColumnHeader.size();
  const std::string_view frame = "+---------------------------+\n";
  Check(body.compare(at, frame.size(), frame) == 0);
  at += frame.size();
  for (int rank = 1; rank <= 9; ++rank) {
    Check(body.size() >= at + 32 && body[at] == '|' && body[at + 28] == '|');
    for (int f = 0; f < 9; ++f) {
      const std::string_view square(body.data() + at + 1 + 3 * f, 3);
      Check(square == sjis::kEmptySquare ||
            ((square[0] == ' ' || square[0] == 'v') && IsPieceName(square.substr(1))));
    }
    Check(body.compare(at + 29, 2, sjis::kKanjiNumerals[rank]) == 0 && body[at + 31] == '\n');
    at += 32;
  }
  Check(body.compare(at, frame.size(), frame) == 0);
  Check(body.compare(at + frame.size(), sjis::kAttackerHandLabel.size(), sjis::kAttackerHandLabel) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ProblemRecord record;
  record.fill(' ');
  std::memcpy(record.data(), data, std::min(size, record.size()));

  static Problem problem;  // one for the whole run, as in the program
  StringConsole console;
  DecodeProblemRecord(record, "fuzz", 1, problem, console);
  for (const Hand& hand : problem.hands) {
    int sum = 0;
    for (int k = 1; k <= 7; ++k) sum += hand[k];
    Check(hand[0] == sum && hand[8] == 0);
  }
  const std::string last = std::string(sjis::kMoveCountLabel) + std::to_string(problem.moveCount) + "\n";
  Check(console.text.size() >= last.size() &&
        console.text.compare(console.text.size() - last.size(), last.size(), last) == 0);

  std::string body;
  FormatProblemBody(problem, body);
  Check(!body.empty() && body.back() == '\n');
  Check(LineFeeds(body) == ExpectedLineFeeds(problem));
  CheckDiagram(body);
  // The file as written is the body with CR LF, built in its own pass.
  std::string file, expected;
  FormatProblemFile(problem, file);
  AppendFileText(expected, body);
  Check(file == expected);
  return 0;
}
