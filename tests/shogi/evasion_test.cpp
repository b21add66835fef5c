// The generators of checks and evasions, and their counts, against the full move generator:
// the same moves, on the perft positions, on positions reached from them by
// random moves, and on random positions of the kind mating problems have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "shogi/movegen.h"
#include "shogi/usi.h"

namespace ranzo::shogi {
namespace {

std::vector<std::string> Sorted(const MoveList& list) {
  std::vector<std::string> out;
  for (const Move& m : list) out.push_back(UsiMove(m));
  std::sort(out.begin(), out.end());
  return out;
}

struct Tally {
  int evasions = 0, checks = 0, checkMoves = 0;
};

// Both generators on pos against GenerateMoves; true when they agree.
bool Agrees(const Position& pos, Tally& tally) {
  MoveList all, mine;
  GenerateMoves(pos, all);
  const std::string where = WriteSfen(pos);
  if (pos.InCheck(pos.ToMove())) {
    GenerateEvasions(pos, mine);
    EXPECT_EQ(Sorted(mine), Sorted(all)) << "evasions of " << where;
    EXPECT_EQ(HasLegalMove(pos), all.Size() > 0) << where;
    // The count: exact below the cap, at least the cap from there; whether
    // the king moves and whether any answer is no drop, exact at every cap.
    const bool kingCanMove =
        std::any_of(all.begin(), all.end(), [&](const Move& m) { return m.from == pos.King(pos.ToMove()); });
    const bool boardMove = std::any_of(all.begin(), all.end(), [](const Move& m) { return !m.IsDrop(); });
    for (const int cap : {1, 4, 100}) {
      const EvasionCount found = CountEvasions(pos, cap);
      if (all.Size() < cap)
        EXPECT_EQ(found.count, all.Size()) << "cap " << cap << " " << where;
      else
        EXPECT_GE(found.count, cap) << where;
      EXPECT_LE(found.count, all.Size()) << where;
      EXPECT_EQ(found.kingMove, kingCanMove) << where;
      EXPECT_EQ(found.boardMove, boardMove) << "board move, cap " << cap << " " << where;
    }
    ++tally.evasions;
    if (Sorted(mine) != Sorted(all)) return false;
  }
  MoveList checking;
  for (const Move& m : all)
    if (GivesCheck(pos, m)) checking.Add(m);
  GenerateChecks(pos, mine);
  EXPECT_EQ(Sorted(mine), Sorted(checking)) << "checks of " << where;
  // The count stopped at a cap: exact below it, at least the cap from there.
  for (const int cap : {1, 4, 100}) {
    const int count = CountChecks(pos, cap);
    if (checking.Size() < cap)
      EXPECT_EQ(count, checking.Size()) << "check count, cap " << cap << " " << where;
    else
      EXPECT_GE(count, cap) << "check count " << where;
    EXPECT_LE(count, checking.Size()) << "check count " << where;
  }
  ++tally.checks;
  tally.checkMoves += checking.Size();
  return Sorted(mine) == Sorted(checking);
}

// The opponent of the side to move must not stand in check.
bool Playable(const Position& pos) { return !pos.InCheck(Opponent(pos.ToMove())); }

const char* const kStarts[] = {
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1",
    "6G1k/7g1/9/5B1N1/9/9/9/9/9 b P 1",
    "4k4/9/9/9/8b/9/9/9/4R4 w g 1",
    "4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1",
    "n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P3gs2n2l16p 1",
    "1pG1B4/Gs+P6/pP7/n1ls5/3k5/nL4+r1b/1+p1p+R4/1S7/2N6 b SP2gn2l11p 1",
    "g3p3+r/3lPG3/1s4ppp/1l1B4P/L2b1kPl1/3+p3+R+p/3+p2+s1S/+NP+p1gS3/1g+p2P3 b 4P3n 1",
};

TEST(Evasions, AgreeWithTheFullGeneratorAlongRandomGames) {
  std::mt19937 rng(20261218);
  Tally tally;
  for (const char* sfen : kStarts) {
    for (int game = 0; game < 40; ++game) {
      Position pos;
      ASSERT_EQ(ReadSfen(sfen, pos), "");
      for (int ply = 0; ply < 30; ++ply) {
        if (!Agrees(pos, tally)) return;
        MoveList moves;
        // Checks half the time, so that the defence against them is tried.
        if (rng() % 2 == 0) GenerateChecks(pos, moves);
        if (moves.Size() == 0) GenerateMoves(pos, moves);
        if (moves.Size() == 0) break;
        pos.Play(moves[static_cast<int>(rng() % static_cast<unsigned>(moves.Size()))]);
      }
    }
  }
  EXPECT_GT(tally.evasions, 1000);
  EXPECT_GT(tally.checkMoves, 5000);
}

// A defender's king, a few pieces of both sides, the attacker's hand; the
// defender holds what is left.
Position RandomProblem(std::mt19937& rng) {
  static constexpr int kSet[8] = {0, 18, 4, 4, 4, 4, 2, 2};
  int left[8];
  std::copy(std::begin(kSet), std::end(kSet), left);
  Position pos;
  const auto empty = [&] {
    for (;;) {
      const Square s = MakeSquare(static_cast<int>(rng() % 9) + 1, static_cast<int>(rng() % 9) + 1);
      if (pos.At(s) == kEmpty) return s;
    }
  };
  const auto kind = [&] {
    for (;;) {
      const int k = static_cast<int>(rng() % 7) + 1;
      if (left[k] > 0) return --left[k], k;
    }
  };
  pos.Put(empty(), MakeCell(kDefender, kKing));
  const int pieces = static_cast<int>(rng() % 10) + 2;
  for (int i = 0; i < pieces; ++i) {
    const int k = kind();
    const Side side = rng() % 3 == 0 ? kDefender : kAttacker;
    const bool promote = CanPromote(k) && rng() % 4 == 0;
    const Square s = empty();
    const int far = FarRank(side, RankOf(s));
    if (!promote && (((k == kPawn || k == kLance) && far == 1) || (k == kKnight && far <= 2))) continue;
    pos.Put(s, MakeCell(side, k + (promote ? kPromoted : 0)));
  }
  for (int i = static_cast<int>(rng() % 4); i > 0; --i) {
    const int k = kind();
    pos.SetHand(kAttacker, k, pos.HandCount(kAttacker, k) + 1);
  }
  for (int k = kPawn; k <= kRook; ++k) pos.SetHand(kDefender, k, left[k]);
  return pos;
}

TEST(Evasions, AgreeWithTheFullGeneratorOnRandomProblems) {
  std::mt19937 rng(7);
  Tally tally;
  for (int i = 0; i < 3000; ++i) {
    Position pos = RandomProblem(rng);
    if (!Playable(pos)) continue;
    if (!Agrees(pos, tally)) return;
    MoveList checks;
    GenerateChecks(pos, checks);
    for (const Move& m : checks) {  // every reply to every check
      Position next = pos;
      next.Play(m);
      if (!Agrees(next, tally)) return;
    }
  }
  EXPECT_GT(tally.evasions, 10000);
}

}  // namespace
}  // namespace ranzo::shogi
