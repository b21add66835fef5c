// A record in, the problem file body and the console bytes out, in memory.
// Besides crashes (the record is decoded from a heap block of its exact size,
// so a read beyond it is one) it checks what the body must say whatever the
// fields hold:
// - the diagram: nine rows in order between the frames, each square the piece
//   its record byte names (file 9 at the left), or no piece;
// - the hand lines: one item per kind with a count, in the order 飛 to 歩,
//   the count read back equal to the decoded one, kanji from 2 to 19, ASCII
//   otherwise; with the diagram they add up to the set, kind by kind;
// - the move count: the record's three digits, on the console and in the body;
// - the same record gives the same bytes in a fresh problem as in one that
//   held another before, and the file form is the body with CR LF.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "output/writer.h"
#include "problem/problem.h"
#include "property.h"

using namespace ranzo;

namespace {

constexpr std::string_view kFrame = "+---------------------------+\n";
constexpr int kSet[8] = {0, 18, 4, 4, 4, 4, 2, 2};

// The record's square letters (lower case the attacker's, upper case the
// defender's), by piece code; the codes past 8 are the promoted pieces.
int PieceOfLetter(unsigned char c) {
  static constexpr std::string_view kLetters = "?jhgfdsaqnbvc?xz";
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  if (c < 'a' || c > 'z') return 0;
  const std::size_t at = kLetters.find(static_cast<char>(c));
  return at == std::string_view::npos ? 0 : static_cast<int>(at);
}

// The kind (1..7) a diagram name stands for, promoted pieces with their own,
// 8 for the king, 0 for none.
int KindOfName(std::string_view two) {
  for (int code = 1; code <= 15; ++code)
    if (two == sjis::kPieceNames[code]) return code == 8 ? 8 : code & 7;
  return 0;
}

std::string_view LineAt(std::string_view body, std::size_t at) {
  const std::size_t end = body.find('\n', at);
  Check(end != std::string_view::npos);
  return body.substr(at, end + 1 - at);
}

// Checks the rows against the record's squares and counts the pieces shown.
void CheckDiagram(std::string_view body, std::size_t at, const ProblemRecord& record, int (&shown)[9]) {
  // From the first NUL of the record's first half on, its bytes read as NUL.
  const std::size_t nul = std::min<std::size_t>(
      static_cast<std::size_t>(std::find(record.begin(), record.begin() + 102, 0) - record.begin()), 102);
  Check(LineAt(body, at) == kFrame);
  at += kFrame.size();
  for (int rank = 1; rank <= 9; ++rank) {
    const std::string_view row = LineAt(body, at);
    Check(row.size() == 32 && row[0] == '|' && row[28] == '|' &&
          row.substr(29, 2) == sjis::kKanjiNumerals[rank]);
    for (int column = 0; column < 9; ++column) {
      const int file = 9 - column;
      const std::size_t byte =
          10 + 10 * static_cast<std::size_t>(file - 1) + static_cast<std::size_t>(rank - 1);
      const unsigned char letter = byte < nul ? record[byte] : 0;
      const std::string_view square = row.substr(1 + 3 * static_cast<std::size_t>(column), 3);
      const int piece = PieceOfLetter(letter);
      const int kind = KindOfName(square.substr(1));
      if (piece == 0) {
        Check(kind == 0 && square[0] == ' ' &&
              (square.substr(1) == sjis::kEmptySquare.substr(1) || square.substr(1) == sjis::kWideSpace));
        continue;
      }
      Check(square.substr(1) == sjis::kPieceNames[piece]);
      Check(square[0] == (letter >= 'a' ? ' ' : 'v'));
      ++shown[kind];
    }
    at += row.size();
  }
  Check(LineAt(body, at) == kFrame);
}

// Reads a hand line back: the counts by kind, 0 where none is listed. False
// for "なし", which the format writes where the hand's total is 0, whatever
// damaged counts add up to it.
bool ReadHandLine(std::string_view line, std::string_view label, int (&count)[8]) {
  Check(line.substr(0, label.size()) == label);
  line.remove_prefix(label.size());
  if (line.substr(0, sjis::kNone.size()) == sjis::kNone) {
    Check(line.size() == sjis::kNone.size() + 1);
    return false;
  }
  int last = 8;
  while (line != "\n") {
    const int kind = KindOfName(line.substr(0, 2));
    // Unpromoted kinds only, each once, 飛 first.
    Check(kind >= 1 && kind < last && line.substr(0, 2) == sjis::kPieceNames[kind]);
    last = kind;
    line.remove_prefix(2);
    const std::size_t end = line.find(sjis::kWideSpace);
    Check(end != std::string_view::npos);
    const std::string_view text = line.substr(0, end);
    int n = 0;
    if (text.empty()) {
      n = 1;
    } else if (text[0] == '-' || (text[0] >= '0' && text[0] <= '9')) {
      const bool negative = text[0] == '-';
      Check(text.size() > (negative ? 1u : 0u) && text.size() <= 6);
      for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        Check(text[i] >= '0' && text[i] <= '9');
        n = 10 * n + (text[i] - '0');
      }
      n = negative ? -n : n;
      Check(n < 1 || n > 19);  // a count of the set's range is written in kanji
    } else {
      std::string_view rest = text;
      if (rest.substr(0, 2) == sjis::kKanjiNumerals[10]) n = 10, rest.remove_prefix(2);
      int digit = 0;
      for (int d = 1; d <= 9 && rest.size() == 2; ++d)
        if (rest == sjis::kKanjiNumerals[d]) digit = d;
      Check(rest.empty() ? n == 10 : digit >= (n == 10 ? 1 : 2));
      n += digit;
    }
    Check(n != 0);
    count[kind] = n;
    line.remove_prefix(end + sjis::kWideSpace.size());
  }
  return true;
}

// The record's three digits of the move count, or 0; from the first NUL of
// the second half on its bytes read as NUL.
int RecordMoveCount(const ProblemRecord& record) {
  for (std::size_t i = 102; i < 162; ++i)
    if (record[i] == 0) return 0;
  int n = 0;
  for (std::size_t i = 159; i < 162; ++i) {
    if (record[i] < '0' || record[i] > '9') return 0;
    n = 10 * n + (record[i] - '0');
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto record = std::make_unique<ProblemRecord>();
  record->fill(' ');
  std::memcpy(record->data(), data, std::min(size, record->size()));

  static Problem problem;  // one for the whole run, as in the program
  StringConsole console;
  DecodeProblemRecord(*record, "fuzz", 1, problem, console);

  std::string body;
  FormatProblemBody(problem, body);
  Check(!body.empty() && body.back() == '\n');

  const std::string count =
      std::string(sjis::kMoveCountLabel) + std::to_string(RecordMoveCount(*record)) + "\n";
  Check(console.text.size() >= count.size() &&
        console.text.compare(console.text.size() - count.size(), count.size(), count) == 0);
  Check(body.find("\n" + count) != std::string::npos);

  // The diagram, between the hand lines; no field is long enough to hold its
  // header line.
  const std::size_t header = body.find(sjis::kColumnHeader);
  Check(header != std::string::npos && header >= 2 && body[header - 1] == '\n');
  const std::size_t defenderLine = body.rfind('\n', header - 2) + 1;
  int shown[9] = {};
  CheckDiagram(body, header + sjis::kColumnHeader.size(), *record, shown);
  const std::size_t attackerLine = header + sjis::kColumnHeader.size() + 2 * kFrame.size() + 9 * 32;

  int defender[8] = {}, attacker[8] = {};
  const bool defenderListed = ReadHandLine(LineAt(body, defenderLine), sjis::kDefenderHandLabel, defender);
  const bool attackerListed = ReadHandLine(LineAt(body, attackerLine), sjis::kAttackerHandLabel, attacker);
  Check(defenderListed || problem.hands[kDefender][0] == 0);
  Check(attackerListed || problem.hands[kAttacker][0] == 0);
  for (int k = 1; k <= 7; ++k) {
    if (!defenderListed) defender[k] = problem.hands[kDefender][k];
    if (!attackerListed) attacker[k] = problem.hands[kAttacker][k];
    Check(defender[k] == problem.hands[kDefender][k] && attacker[k] == problem.hands[kAttacker][k]);
    Check(shown[k] + defender[k] + attacker[k] == kSet[k]);
  }

  // The same record in a fresh problem: the same bytes.
  Problem fresh;
  StringConsole freshConsole;
  DecodeProblemRecord(*record, "fuzz", 1, fresh, freshConsole);
  std::string again = "x";
  FormatProblemBody(fresh, again);
  Check(again.compare(1, std::string::npos, body) == 0 && freshConsole.text == console.text);

  // The file as written: every line feed of the body behind a CR.
  std::string file, expected;
  FormatProblemFile(problem, file);
  for (const char c : body) {
    if (c == '\n') expected.push_back('\r');
    expected.push_back(c);
  }
  Check(file == expected);
  return 0;
}
