#include "shogi/sfen.h"

#include <gtest/gtest.h>

#include <string>

#include "solution/setup.h"

namespace ranzo::test {

namespace {

int CodeOfLetter(char lower) {
  switch (lower) {
    case 'p':
      return kPawn;
    case 'l':
      return kLance;
    case 'n':
      return kKnight;
    case 's':
      return kSilver;
    case 'g':
      return kGold;
    case 'b':
      return kBishop;
    case 'r':
      return kRook;
    case 'k':
      return kKing;
    default:
      return kNoPiece;
  }
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The fields of the text, split at spaces.
std::string_view Field(std::string_view& rest) {
  const std::size_t end = rest.find(' ');
  const std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return field;
}

void ReadBoard(std::string_view board, Problem& problem) {
  int rank = 1, file = 9;
  bool promoted = false;
  for (const char c : board) {
    if (c == '/') {
      EXPECT_EQ(file, 0) << "short rank " << rank << " in " << board;
      ++rank;
      file = 9;
    } else if (c >= '1' && c <= '9') {
      file -= c - '0';
    } else if (c == '+') {
      promoted = true;
    } else {
      const int code = CodeOfLetter(Lower(c));
      ASSERT_NE(code, kNoPiece) << "bad letter " << c;
      ASSERT_TRUE(file >= 1 && rank <= 9) << "square off the board in " << board;
      problem.board[file][rank] = (code + (promoted ? 8 : 0)) | (IsUpper(c) ? kAttackerFlag : 0);
      promoted = false;
      --file;
    }
  }
  EXPECT_EQ(rank, 9) << board;
  EXPECT_EQ(file, 0) << board;
}

void ReadHands(std::string_view hands, Problem& problem) {
  if (hands == "-") return;
  int count = 0;
  for (const char c : hands) {
    if (c >= '0' && c <= '9') {
      count = 10 * count + (c - '0');
      continue;
    }
    const int code = CodeOfLetter(Lower(c));
    ASSERT_TRUE(code >= kPawn && code <= kRook) << "bad hand letter " << c;
    record::Hand& hand = problem.hands[IsUpper(c) ? kAttacker : kDefender];
    hand[code] += count == 0 ? 1 : count;
    hand[0] += count == 0 ? 1 : count;
    count = 0;
  }
}

}  // namespace

Problem ProblemFromSfen(std::string_view sfen) {
  Problem problem;
  std::string_view rest = sfen;
  ReadBoard(Field(rest), problem);
  Field(rest);  // side to move
  ReadHands(Field(rest), problem);
  return problem;
}

shogi::Position PositionFromSfen(std::string_view sfen) {
  std::string_view rest = sfen;
  Field(rest);
  const std::string_view side = Field(rest);
  EXPECT_TRUE(side == "b" || side == "w") << sfen;
  shogi::Position pos;
  const SetupStatus status = SetUpPosition(ProblemFromSfen(sfen), pos);
  // Test positions need no defender's king; with the defender to move, its
  // king may stand in check.
  if (status != SetupStatus::kNoDefenderKing && !(side == "w" && status == SetupStatus::kDefenderInCheck)) {
    EXPECT_EQ(status, SetupStatus::kOk) << sfen;
  }
  pos.SetToMove(side == "w" ? shogi::kDefender : shogi::kAttacker);
  return pos;
}

shogi::Square UsiSquare(std::string_view usi) {
  return usi.empty() ? shogi::kNoSquare : shogi::MakeSquare(usi[0] - '0', usi[1] - 'a' + 1);
}

shogi::Move UsiMove(const shogi::Position& pos, std::string_view usi) {
  const auto square = [](char file, char rank) { return shogi::MakeSquare(file - '0', rank - 'a' + 1); };
  if (usi.size() == 4 && usi[1] == '*')
    return shogi::MakeDrop(square(usi[2], usi[3]), CodeOfLetter(Lower(usi[0])));
  EXPECT_TRUE(usi.size() == 4 || (usi.size() == 5 && usi[4] == '+')) << usi;
  const shogi::Square from = square(usi[0], usi[1]);
  return shogi::MakeBoardMove(from, square(usi[2], usi[3]), shogi::CodeOf(pos.At(from)), usi.size() == 5);
}

}  // namespace ranzo::test
