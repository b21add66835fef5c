#include "problem/problem.h"

#include <cstring>

#include "common/sjis.h"
#include "shogi/types.h"

namespace ranzo {

namespace {

constexpr std::size_t kFirstHalfEnd = 102;   // bytes 0..101
constexpr std::size_t kSecondHalfEnd = 302;  // bytes 102..301

// Each half of a record reads as a C string: from its first NUL on, every
// byte of that half reads as NUL, whatever the file holds there.
struct Halves {
  char bytes[kSecondHalfEnd + 1] = {};
  explicit Halves(const ProblemRecord& record) {
    Copy(record, 0, kFirstHalfEnd);
    Copy(record, kFirstHalfEnd, kSecondHalfEnd);
  }
  void Copy(const ProblemRecord& record, std::size_t from, std::size_t to) {
    const void* nul = std::memchr(record.data() + from, 0, to - from);
    const std::size_t end =
        nul == nullptr ? to
                       : static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - record.data());
    std::memcpy(bytes + from, record.data() + from, end - from);
  }
  // The value of a digit byte, read as signed 8-bit, minus '0'; not range-tested.
  int Digit(std::size_t at) const { return static_cast<signed char>(bytes[at]) - '0'; }
  // The first half up to its first NUL.
  std::string_view FirstHalf() const { return {bytes, ::strnlen(bytes, kFirstHalfEnd)}; }
  void Field(char* out, std::size_t at, std::size_t width) const {
    std::memcpy(out, bytes + at, width);
    out[width] = 0;
  }
};

// Square letters, folded to lower case, by piece code.
int PieceOfLetter(unsigned char letter) {
  switch (letter) {
    case 'j':
      return 1;
    case 'h':
      return 2;
    case 'g':
      return 3;
    case 'f':
      return 4;
    case 'd':
      return 5;
    case 's':
      return 6;
    case 'a':
      return 7;
    case 'q':
      return 8;
    case 'n':
      return 9;
    case 'b':
      return 10;
    case 'v':
      return 11;
    case 'c':
      return 12;
    case 'x':
      return 14;
    case 'z':
      return 15;
    default:
      return 0;
  }
}

int DecodeSquare(unsigned char stored) {
  unsigned char folded = (stored >= 'A' && stored <= 'Z') ? static_cast<unsigned char>(stored + 32) : stored;
  int cell = PieceOfLetter(folded);
  if (stored >= 0x61 && stored <= 0x7F) cell |= kAttackerFlag;
  return cell;
}

}  // namespace

void DecodeProblemRecord(const ProblemRecord& record, std::string_view databaseName, int problemNumber,
                         Problem& problem, Console& console) {
  const Halves rec(record);

  // Attacker's hand: 飛 角 金 銀 桂 香 one digit each, then 歩 in two.
  record::Hand& attacker = problem.hands[kAttacker];
  attacker = {};
  static constexpr int kOrder[6] = {kRook, kBishop, kGold, kSilver, kKnight, kLance};
  for (int i = 0; i < 6; ++i) attacker[kOrder[i]] = rec.Digit(i);
  attacker[kPawn] = 10 * rec.Digit(6) + rec.Digit(7);
  for (int k = 1; k <= 7; ++k) attacker[0] += attacker[k];

  const int storedTotal = 10 * rec.Digit(8) + rec.Digit(9);
  if (storedTotal != attacker[0]) {
    console.Put(sjis::kHandMismatch).PutInt(attacker[0]).Put(", ").PutInt(storedTotal).Put(")\a\n");
    console.Put("buf=").Put(rec.FirstHalf());  // no line end: the next message continues it
  }

  problem.board = {};
  for (int g = 0; g < 9; ++g) {
    const std::size_t group = 10 + 10 * static_cast<std::size_t>(g);
    for (int j = 0; j < 9; ++j)
      problem.board[g + 1][j + 1] = DecodeSquare(static_cast<unsigned char>(rec.bytes[group + j]));
    if (rec.bytes[group + 9] != '/') console.Put(sjis::kReadError);
  }

  CompleteDefenderHand(problem);

  problem.numberText.assign(databaseName);
  problem.numberText.push_back(' ');
  AppendDecimal(problem.numberText, problemNumber, 4);

  rec.Field(problem.author, 106, 12);
  rec.Field(problem.date, 151, 6);

  const char* count = rec.bytes + 159;
  bool digits = true;
  for (int i = 0; i < 3; ++i) digits = digits && count[i] >= '0' && count[i] <= '9';
  if (digits) {
    problem.moveCount = 100 * (count[0] - '0') + 10 * (count[1] - '0') + (count[2] - '0');
  } else {
    problem.moveCount = 0;
    console.Put(sjis::kBadMoveCount).Put(std::string_view(count, 3)).Put("\n");
  }
  console.Put(sjis::kMoveCountLabel).PutInt(problem.moveCount).Put("\n");

  rec.Field(problem.title, 192, 10);
  problem.classification = rec.bytes[202];
  problem.completeness = rec.bytes[203];

  rec.Field(problem.magazine, 122, 20);
  TrimTrailingSpaces(problem.magazine);
  if (problem.magazine[0] == ' ') problem.magazine[0] = 0;

  rec.Field(problem.page, 145, 6);
  TrimTrailingSpaces(problem.page);

  rec.Field(problem.remarks, 174, 18);
  if (problem.remarks[0] == ' ') problem.remarks[0] = 0;
  TrimTrailingSpaces(problem.remarks);

  rec.Field(problem.source, 206, 16);
  TrimTrailingSpaces(problem.source);
}

void CompleteDefenderHand(Problem& problem) {
  int onBoard[8] = {};
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) onBoard[problem.board[file][rank] & 7]++;
  record::Hand& defender = problem.hands[kDefender];
  defender = {};
  for (int k = 1; k <= 7; ++k) {
    defender[k] = shogi::kPieceSet[k] - onBoard[k] - problem.hands[kAttacker][k];
    defender[0] += defender[k];
  }
}

std::optional<YearMonth> DecodedDate(const Problem& problem) {
  const char* d = problem.date;
  if (d[0] != '1') return std::nullopt;
  const auto digit = [](char c) { return static_cast<signed char>(c) - '0'; };
  return YearMonth{1000 + 100 * digit(d[1]) + 10 * digit(d[2]) + digit(d[3]), 10 * digit(d[4]) + digit(d[5])};
}

std::string_view CompletenessName(char code) {
  static constexpr std::string_view kNames[] = {sjis::kComplete0, sjis::kComplete1, sjis::kComplete2,
                                                sjis::kComplete3, sjis::kComplete4, sjis::kComplete5};
  return code >= '0' && code <= '5' ? kNames[code - '0'] : std::string_view();
}

void TrimTrailingSpaces(char* text) {
  for (std::size_t n = std::strlen(text); n > 0 && text[n - 1] == ' '; --n) text[n - 1] = 0;
}

}  // namespace ranzo
