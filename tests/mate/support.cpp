#include "mate/support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shogi/movegen.h"
#include "shogi/usi.h"

namespace ranzo::test {

using shogi::Position;

void GiveTheRestToTheDefender(Position& pos) {
  int used[8] = {};
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) {
      const shogi::Cell c = pos.At(shogi::MakeSquare(file, rank));
      if (shogi::IsPiece(c)) ++used[shogi::HandKind(shogi::CodeOf(c))];
    }
  for (int k = shogi::kPawn; k <= shogi::kRook; ++k)
    pos.SetHand(shogi::kDefender, k, std::max(0, kSet[k] - used[k] - pos.HandCount(shogi::kAttacker, k)));
}

Position Problem(const std::string& sfen) {
  Position pos;
  EXPECT_EQ(shogi::ReadSfen(sfen, pos), "") << sfen;
  GiveTheRestToTheDefender(pos);
  return pos;
}

void ExpectLineMates(const Position& start, const std::vector<shogi::Move>& line, const std::string& what) {
  Position pos = start;
  for (const shogi::Move& m : line) {
    shogi::MoveList legal;
    shogi::GenerateMoves(pos, legal);
    ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << what << ": " << shogi::UsiMove(m);
    const bool attacker = pos.ToMove() == shogi::kAttacker;
    pos.Play(m);
    if (attacker) {
      ASSERT_TRUE(pos.InCheck(shogi::kDefender)) << what << ": " << shogi::UsiMove(m);
    }
  }
  ASSERT_EQ(pos.ToMove(), shogi::kDefender) << what;
  ASSERT_TRUE(pos.InCheck(shogi::kDefender)) << what;
  shogi::MoveList replies;
  shogi::GenerateMoves(pos, replies);
  for (const shogi::Move& r : replies)
    EXPECT_TRUE(r.IsDrop()) << what << ": escapes by " << shogi::UsiMove(r);
}

std::vector<shogi::Move> UsiLine(const Position& start, const std::string& usi) {
  std::vector<shogi::Move> line;
  Position pos = start;
  std::size_t at = 0;
  while (at < usi.size()) {
    const std::size_t end = std::min(usi.find(' ', at), usi.size());
    if (end > at) {
      shogi::Move m{};
      EXPECT_TRUE(shogi::ParseUsiMove(pos, usi.substr(at, end - at), m)) << usi.substr(at, end - at);
      line.push_back(m);
      pos.Play(m);
    }
    at = end + 1;
  }
  return line;
}

}  // namespace ranzo::test
