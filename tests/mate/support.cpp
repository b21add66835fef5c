#include "mate/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// The exceptions, written here apart from the solver's: the same move with
// the other promotion, or the same piece (from one square, or dropped)
// going to another square on the same line through the king.
bool Twin(const Position& pos, const shogi::Move& m, const shogi::Move& main) {
  return m.from == main.from && m.piece == main.piece &&
         ((m.to == main.to && m.promote != main.promote) ||
          (m.promote == main.promote && SameLineToKing(pos, m.to, main.to)));
}

bool MatedWithin(const Position& pos, int plies) { return BruteDefence(pos, plies, true) <= plies; }

// The attacker's checks that mate within plies, one of each set of twins.
std::vector<shogi::Move> MatingChecks(const Position& pos, int plies) {
  std::vector<shogi::Move> found;
  shogi::MoveList moves;
  shogi::GenerateMoves(pos, moves);
  for (const shogi::Move& m : moves) {
    if (!shogi::GivesCheck(pos, m)) continue;
    if (std::any_of(found.begin(), found.end(), [&](const shogi::Move& f) { return Twin(pos, m, f); }))
      continue;
    Position child = pos;
    child.Play(m);
    if (MatedWithin(child, plies - 1)) found.push_back(m);
  }
  return found;
}

// A side line from the defender to move, mated within left: every defence
// but skip (and the futile drops), and in its line, at its own exact
// length, one mating check (bar twins) at every attacker's move but the last.
void ExpectNoSideSecondMate(const Position& pos, int left, const shogi::Move* skip,
                            std::vector<shogi::Move>& path) {
  shogi::MoveList moves;
  shogi::GenerateMoves(pos, moves);
  for (const shogi::Move& d : moves) {
    if ((skip && d == *skip) || BruteFutileDrop(pos, d, left)) continue;
    Position child = pos;
    child.Play(d);
    path.push_back(d);
    const int n = BruteMate(child, left - 1, true);
    EXPECT_LE(n, left - 1) << shogi::UsiMove(d) << " escapes";
    if (n > 1 && n <= left - 1) {
      const std::vector<shogi::Move> mates = MatingChecks(child, n);
      std::string line;
      for (const shogi::Move& m : path) line += shogi::UsiMove(m) + " ";
      EXPECT_EQ(mates.size(), 1u) << "side line " << line;
      if (mates.size() == 1) {
        Position next = child;
        next.Play(mates[0]);
        path.push_back(mates[0]);
        ExpectNoSideSecondMate(next, n - 1, nullptr, path);
        path.pop_back();
      }
    }
    path.pop_back();
  }
}

}  // namespace

// A sound verdict searched again by the brute force: at every attacker's
// move of the main line but the last, no other check mates within what is
// left, bar the exceptions; and none in a side line (the same, at the side
// line's own length).
void ExpectNoSecondMate(const Position& start, const std::vector<shogi::Move>& line,
                        const std::vector<int>& left) {
  Position pos = start;
  std::vector<shogi::Move> path;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const shogi::Move& main = line[i];
    const int plies = left[i];
    if (pos.ToMove() == shogi::kAttacker && plies > 1) {
      shogi::MoveList moves;
      shogi::GenerateMoves(pos, moves);
      for (const shogi::Move& m : moves) {
        if (m == main || !shogi::GivesCheck(pos, m) || Twin(pos, m, main)) continue;
        Position child = pos;
        child.Play(m);
        EXPECT_FALSE(MatedWithin(child, plies - 1)) << "move " << i + 1 << " " << shogi::UsiMove(m);
      }
    }
    if (pos.ToMove() == shogi::kDefender) ExpectNoSideSecondMate(pos, plies, &main, path);
    path.push_back(main);
    pos.Play(main);
  }
}

void ExpectSideSecondMate(const Position& start, const std::vector<shogi::Move>& sideLine,
                          const shogi::Move& move) {
  Position pos = start;
  for (const shogi::Move& m : sideLine) {
    shogi::MoveList legal;
    shogi::GenerateMoves(pos, legal);
    ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << shogi::UsiMove(m);
    pos.Play(m);
  }
  ASSERT_EQ(pos.ToMove(), shogi::kAttacker);
  const int n = BruteMate(pos, 7, true);
  ASSERT_GT(n, 1);
  ASSERT_LE(n, 7);
  const std::vector<shogi::Move> mates = MatingChecks(pos, n);
  EXPECT_GE(mates.size(), 2u);
  Position child = pos;
  child.Play(move);
  EXPECT_TRUE(MatedWithin(child, n - 1)) << shogi::UsiMove(move);
}

}  // namespace ranzo::test
