#include "mate/support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "mate/brute.h"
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

// A sound verdict searched again by the brute force: at every attacker's
// move of the main line but the last, no other check mates within what is
// left, bar the exceptions, written here apart from the solver's: the same
// move with the other promotion, or the same piece (from one square, or
// dropped) going to another square on the same line through the king.
namespace {

bool SameLineToKing(const Position& pos, shogi::Square a, shogi::Square b) {
  const shogi::Square k = pos.King(shogi::kDefender);
  const int fa = shogi::FileOf(a) - shogi::FileOf(k), ra = shogi::RankOf(a) - shogi::RankOf(k);
  const int fb = shogi::FileOf(b) - shogi::FileOf(k), rb = shogi::RankOf(b) - shogi::RankOf(k);
  const bool lineA = fa == 0 || ra == 0 || fa == ra || fa == -ra;
  const bool lineB = fb == 0 || rb == 0 || fb == rb || fb == -rb;
  // Same direction from the king: the cross product is 0 and the signs agree.
  return lineA && lineB && fa * rb == fb * ra && (fa > 0) == (fb > 0) && (fa < 0) == (fb < 0) &&
         (ra > 0) == (rb > 0) && (ra < 0) == (rb < 0);
}

}  // namespace

void ExpectNoSecondMate(const Position& start, const std::vector<shogi::Move>& line, const std::vector<int>& left) {
  Position pos = start;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const shogi::Move& main = line[i];
    const int plies = left[i];
    if (pos.ToMove() == shogi::kAttacker && plies > 1) {
      shogi::MoveList moves;
      shogi::GenerateMoves(pos, moves);
      for (const shogi::Move& m : moves) {
        if (m == main || !shogi::GivesCheck(pos, m)) continue;
        const bool twin = m.from == main.from && m.piece == main.piece &&
                          ((m.to == main.to && m.promote != main.promote) ||
                           (m.promote == main.promote && SameLineToKing(pos, m.to, main.to)));
        if (twin) continue;
        Position child = pos;
        child.Play(m);
        EXPECT_FALSE(BruteDefence(child, plies - 1, true) <= plies - 1) << "move " << i + 1 << " " << shogi::UsiMove(m);
      }
    }
    pos.Play(main);
  }
}

}  // namespace ranzo::test
