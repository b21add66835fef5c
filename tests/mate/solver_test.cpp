#include "mate/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "mate/brute.h"
#include "mate/line.h"
#include "mate/support.h"
#include "shogi/movegen.h"
#include "shogi/usi.h"

namespace ranzo::mate {
namespace {

using shogi::Position;
using test::ExpectLineMates;
using test::GiveTheRestToTheDefender;
using test::kSet;
using test::Problem;

struct Known {
  const char* name;
  int length;  // -1: no mate
  const char* sfen;
};

// Lengths known from the problems' sources (the classics) or worked out by
// hand (the comment says how); the brute-force search agrees where it
// reaches.
const Known kKnown[] = {
    {"頭金", 1, "4k4/9/4P4/9/9/9/9/9/9 b G 1"},
    {"古典3手詰", 3, "3sks3/9/4S4/9/9/B8/9/9/9 b S 1"},
    {"将棋図巧 第5番", 21, "n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P 1"},
    // A lone rook cannot mate a bare king.
    {"裸玉", -1, "4k4/9/9/9/9/9/9/9/9 b R 1"},
    // No piece to check with.
    {"no check at all", -1, "8k/9/9/9/9/9/9/9/9 b - 1"},
    // 双玉, worked out by hand: the defender's bishop of 3三 checks the
    // attacker's king; 55飛 answers with a check, but the rook is then pinned
    // and cannot take a drop between: no drop is futile, and 33角成 42歩
    // 同馬 is the mate (with the drops taken for futile, 55飛 alone).
    {"双玉: a pinned checker", 3, "3pkp3/9/3G1Gb2/9/5R2B/9/2K6/9/9 b G 1"},
};

TEST(Solver, FindsTheKnownLengths) {
  Solver solver(16 << 20);
  for (const Known& k : kKnown) {
    const Position pos = Problem(k.sfen);
    const Solution s = Solve(solver, pos);
    if (k.length < 0) {
      EXPECT_EQ(s.outcome, Outcome::kDisproven) << k.name;
      continue;
    }
    ASSERT_EQ(s.outcome, Outcome::kProven) << k.name;
    EXPECT_TRUE(s.exact) << k.name;
    EXPECT_EQ(s.length, k.length) << k.name;
    EXPECT_EQ(static_cast<int>(s.line.size()), k.length) << k.name;
    ExpectLineMates(pos, s.line, k.name);
    if (k.length <= 3) {
      EXPECT_EQ(test::BruteMate(pos, 5, true), k.length) << k.name;
    }
  }
}

// 将棋図巧 第1番 (69, from the problem's source): after ▲1五飛, its 13th move,
// the defender may interpose on four squares, each drop a long mate of its
// own, and inside those mates further checks from afar bring squares whose
// futile tests are long searches. While a square's drops waited for its
// test, the problem was undecided after 100 M nodes; mated either way (each
// drop on its own, or through the test), it takes about 4 M.
TEST(Solver, SolvesTheInterposedDropsOfZukoOneWithinABudget) {
  Solver solver(std::size_t{256} << 20);
  Limits limits;
  limits.nodes = 8'000'000;
  solver.SetLimits(limits);
  solver.StartProblem();
  const Position pos = Problem("1pG1B4/Gs+P6/pP7/n1ls5/3k5/nL4+r1b/1+p1p+R4/1S7/2N6 b SP2gn2l11p 1");
  const Solution s = Solve(solver, pos);
  ASSERT_EQ(s.outcome, Outcome::kProven);
  EXPECT_TRUE(s.exact);
  EXPECT_EQ(s.length, 69);
  EXPECT_EQ(static_cast<int>(s.line.size()), 69);
  ExpectLineMates(pos, s.line, "将棋図巧 第1番");
}

// Problems where a drop between a checker from afar and the king is futile:
// with the rule the drop and its capture are not counted, without it they
// are. Found among random problems; both lengths searched again by brute
// force here.
struct Futile {
  const char* sfen;  // the defender's hand as given, not the rest
  int rule, plain;
};

const Futile kFutile[] = {
    {"9/6k2/3R5/9/8l/9/9/9/9 b RBb 1", 5, 7},     {"9/7k1/6R2/5B3/9/9/9/9/9 b Rgl 1", 3, 5},
    {"6b2/5S2k/9/7L1/6+B2/9/9/9/9 b Gn 1", 3, 5}, {"9/5RR2/6+S1k/9/5s3/9/9/9/9 b Sb 1", 5, 7},
    {"3kg4/4s4/R8/2L6/9/9/9/9/9 b NPl 1", 5, 7},
};

TEST(Solver, CountsFutileDropsByTheRule) {
  for (const Futile& f : kFutile) {
    Position pos;
    ASSERT_EQ(shogi::ReadSfen(f.sfen, pos), "");
    for (const bool rule : {true, false}) {
      Solver solver(16 << 20);
      solver.CountFutileDrops(rule);
      const int want = rule ? f.rule : f.plain;
      EXPECT_EQ(test::BruteMate(pos, want, rule), want) << f.sfen;
      const Solution s = Solve(solver, pos);
      EXPECT_EQ(s.length, want) << f.sfen << (rule ? " (rule)" : " (plain)");
      if (!rule) {
        EXPECT_EQ(static_cast<int>(s.line.size()), want) << f.sfen;
        ExpectLineMates(pos, s.line, f.sfen);
      }
    }
  }
}

// A main line that the limits cut short after the length was proven does
// not pass for one that plays out: 将棋図巧 第5番 solved again with each node
// limit of the last few the whole solution takes, the limit stopping the
// main line's search part of the way (no futile drop on its main line, so
// a whole line has all 21 moves).
TEST(Solver, AMainLineCutShortDoesNotPlayOut) {
  const Position pos = Problem("n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P 1");
  Solver whole(16 << 20);
  const Solution all = Solve(whole, pos);
  ASSERT_TRUE(all.exact);
  ASSERT_EQ(all.line.size(), 21u);
  EXPECT_TRUE(LineMates(pos, all.line, true));
  int cut = 0;
  for (std::uint64_t nodes = all.nodes > 30 ? all.nodes - 30 : 1; nodes <= all.nodes; ++nodes) {
    Solver solver(16 << 20);
    Limits limits;
    limits.nodes = nodes;
    solver.SetLimits(limits);
    const Solution s = Solve(solver, pos);
    if (s.outcome != Outcome::kProven || !s.exact) continue;
    ASSERT_EQ(s.length, 21);
    const bool whole = s.line.size() == 21;
    EXPECT_EQ(LineMates(pos, s.line, !solver.LimitHit()), whole) << nodes << " nodes";
    if (whole) ExpectLineMates(pos, s.line, "第5番");
    cut += !whole;
  }
  EXPECT_GT(cut, 0);  // the limits did stop a main line part of the way
}

// A search's own cap stops that search alone: the problem's limits are not
// taken as hit, what it stored misleads no search after it, and the
// problem's own node limit still wins where it comes first.
TEST(Solver, ACappedSearchStopsItselfOnly) {
  const Position pos = Problem("n+B1sS4/1R1g5/1Ls6/2k6/2n6/3L5/R8/9/9 b B2P 1");
  Solver solver(16 << 20);
  solver.StartProblem();
  int length = 0;
  EXPECT_EQ(solver.Search(pos, 21, length, 500), Outcome::kUnknown);
  EXPECT_FALSE(solver.LimitHit());
  EXPECT_LE(solver.Nodes(), 500u + 1);
  EXPECT_EQ(solver.Search(pos, 19, length, 500), Outcome::kUnknown);
  EXPECT_EQ(ExactLength(solver, pos, kMaxLength), 21);
  EXPECT_FALSE(solver.LimitHit());

  Solver limited(16 << 20);
  Limits limits;
  limits.nodes = 300;
  limited.SetLimits(limits);
  limited.StartProblem();
  EXPECT_EQ(limited.Search(pos, 21, length, 1000), Outcome::kUnknown);
  EXPECT_TRUE(limited.LimitHit());
}

// A mate from the attacker's move is odd in length, from the defender's even
// (futile drops and their captures counted as none): a limit of the other
// parity is answered as the one below it, and from what that one stored.
TEST(Solver, ALimitOfTheOtherParityIsTheOneBelowIt) {
  for (const Futile& f : kFutile) {
    Position pos;
    ASSERT_EQ(shogi::ReadSfen(f.sfen, pos), "");
    ASSERT_EQ(test::BruteMate(pos, f.rule, true), f.rule) << f.sfen;  // the length, found apart
    Solver solver(16 << 20);
    solver.StartProblem();
    for (int limit = 0; limit <= f.rule + 1; ++limit) {
      int length = 0;
      const Outcome want = limit >= f.rule ? Outcome::kProven : Outcome::kDisproven;
      EXPECT_EQ(solver.Search(pos, limit, length), want) << f.sfen << " within " << limit;
      if (limit % 2 == 1) {  // the even limit above: nothing more to search
        const std::uint64_t nodes = solver.Nodes();
        EXPECT_EQ(solver.Known(pos, limit + 1, length), want) << f.sfen << " within " << limit + 1;
        EXPECT_EQ(solver.Search(pos, limit + 1, length), want);
        EXPECT_EQ(solver.Nodes(), nodes);
      }
    }
    // The defender to move: after the first move of the main line.
    const Solution s = Solve(solver, pos);
    ASSERT_EQ(s.length, f.rule);
    Position after = pos;
    after.Play(s.line[0]);
    int length = 0;
    EXPECT_EQ(solver.Search(after, f.rule - 2, length), Outcome::kDisproven) << f.sfen;
    EXPECT_EQ(solver.Known(after, f.rule, length), Outcome::kProven) << f.sfen;
    EXPECT_EQ(solver.Search(after, f.rule - 1, length), Outcome::kProven);
    EXPECT_EQ(length, f.rule - 1);
  }
}

// A disproof that rests on the defender's drop holds only while the defender
// has the piece: R*3a is answered by P*2a alone (1b and 2b are the gold's,
// 2a is on the rook's line), and is mate once the attacker holds that pawn
// too. The first search's disproof must not be taken for the second's.
TEST(Solver, ADisproofByADropHoldsForNoRicherAttacker) {
  for (const bool rule : {true, false}) {
    Solver solver(16 << 20);
    solver.CountFutileDrops(rule);
    Position poorer, richer;
    ASSERT_EQ(shogi::ReadSfen("8k/9/7G1/9/9/9/9/9/9 b RPp 1", poorer), "");
    ASSERT_EQ(shogi::ReadSfen("8k/9/7G1/9/9/9/9/9/9 b R2P 1", richer), "");
    solver.StartProblem();
    EXPECT_EQ(MateWithin(solver, poorer, 1), Outcome::kDisproven);
    EXPECT_EQ(test::BruteMate(poorer, 1, rule), test::kNoMateWithin);
    EXPECT_EQ(MateWithin(solver, richer, 1), Outcome::kProven) << (rule ? "rule" : "plain");
    EXPECT_EQ(test::BruteMate(richer, 1, rule), 1);
  }
}

// A defender's king near the edge, attacker's pieces around it, a few of the
// defender's, one to three pieces in the attacker's hand: the kind of
// position short problems have. attackerKing: the attacker's king (双玉)
// two to four ranks below, within three files, where the pieces stand.
Position RandomProblem(std::mt19937& rng, bool attackerKing = false) {
  int left[8];
  std::copy(std::begin(kSet), std::end(kSet), left);
  Position pos;
  const int kingFile = static_cast<int>(rng() % 9) + 1, kingRank = static_cast<int>(rng() % 3) + 1;
  pos.Put(shogi::MakeSquare(kingFile, kingRank), shogi::MakeCell(shogi::kDefender, shogi::kKing));
  if (attackerKing) {
    const int file = std::clamp(kingFile + static_cast<int>(rng() % 7) - 3, 1, 9),
              rank = kingRank + 2 + static_cast<int>(rng() % 3);
    pos.Put(shogi::MakeSquare(file, rank), shogi::MakeCell(shogi::kAttacker, shogi::kKing));
  }
  const auto near = [&] {
    for (;;) {
      const int file = kingFile + static_cast<int>(rng() % 7) - 3,
                rank = kingRank + static_cast<int>(rng() % 5) - 1;
      if (file < 1 || file > 9 || rank < 1 || rank > 9) continue;
      const shogi::Square s = shogi::MakeSquare(file, rank);
      if (pos.At(s) == shogi::kEmpty) return s;
    }
  };
  const auto kind = [&] {
    for (;;) {
      const int k = static_cast<int>(rng() % 7) + 1;
      if (left[k] > 0) return --left[k], k;
    }
  };
  const int pieces = static_cast<int>(rng() % 5) + 1;
  for (int i = 0; i < pieces; ++i) {
    const int k = kind();
    const shogi::Side side = rng() % 3 == 0 ? shogi::kDefender : shogi::kAttacker;
    const bool promote = shogi::CanPromote(k) && rng() % 3 == 0;
    const shogi::Square s = near();
    const int far = shogi::FarRank(side, shogi::RankOf(s));
    if (!promote &&
        (((k == shogi::kPawn || k == shogi::kLance) && far == 1) || (k == shogi::kKnight && far <= 2)))
      continue;
    pos.Put(s, shogi::MakeCell(side, k + (promote ? shogi::kPromoted : 0)));
  }
  for (int i = static_cast<int>(rng() % 3) + 1; i > 0; --i) {
    const int k = kind();
    pos.SetHand(shogi::kAttacker, k, pos.HandCount(shogi::kAttacker, k) + 1);
  }
  // The defender holds the rest in a quarter of them; in the others a few
  // pieces, so that the brute force can walk the interpositions, and the
  // hands the defender lacks are tried.
  if (rng() % 4 == 0) {
    GiveTheRestToTheDefender(pos);
  } else {
    for (int i = static_cast<int>(rng() % 3); i > 0; --i) {
      const int k = kind();
      pos.SetHand(shogi::kDefender, k, pos.HandCount(shogi::kDefender, k) + 1);
    }
  }
  return pos;
}

// The solver's lengths against the brute-force search, with and without
// the futile-drop rule: every random problem the solver finds no mate in
// within 5 plies is searched by brute force to 3, every mate it finds up to
// 5 plies (a number of each length) is searched to the solver's length, so
// that a shorter mate or none would show.
TEST(Solver, AgreesWithBruteForceOnRandomProblems) {
  constexpr int kWanted[8] = {0, 30, 0, 20, 0, 6, 0, 0};
  for (const bool rule : {true, false}) {
    std::mt19937 rng(rule ? 11 : 12);
    Solver solver(16 << 20);
    solver.CountFutileDrops(rule);
    int mates[8] = {}, none = 0;
    for (int tried = 0; tried < 3000; ++tried) {
      const Position pos = RandomProblem(rng);
      if (pos.InCheck(shogi::kDefender)) continue;
      const std::string what = shogi::WriteSfen(pos) + (rule ? " (futile rule)" : " (every drop counted)");
      solver.StartProblem();
      const int length = MateWithin(solver, pos, 5) == Outcome::kProven ? ExactLength(solver, pos, 5) : -1;
      if (length < 0) {
        if (none++ >= 100) continue;
        EXPECT_EQ(MateWithin(solver, pos, 3), Outcome::kDisproven) << what;
        EXPECT_EQ(test::BruteMate(pos, 3, rule), test::kNoMateWithin) << what;
        continue;
      }
      // The same board with one piece of the defender's hand moved to the
      // attacker's, and back: the table's proof and disproof hands of the
      // search just made must not decide these wrongly.
      for (const bool toAttacker : {true, false}) {
        const shogi::Side from = toAttacker ? shogi::kDefender : shogi::kAttacker;
        Position other = pos;
        int kind = shogi::kPawn;
        while (kind <= shogi::kRook && other.HandCount(from, kind) == 0) ++kind;
        if (kind > shogi::kRook) continue;
        other.SetHand(from, kind, other.HandCount(from, kind) - 1);
        other.SetHand(shogi::Opponent(from), kind, other.HandCount(shogi::Opponent(from), kind) + 1);
        const int brute = test::BruteMate(other, 3, rule);
        EXPECT_EQ(MateWithin(solver, other, 3), brute <= 3 ? Outcome::kProven : Outcome::kDisproven)
            << shogi::WriteSfen(other) << " after " << what;
        if (brute <= 3) {
          EXPECT_EQ(ExactLength(solver, other, 3), brute) << shogi::WriteSfen(other);
        }
      }
      if (mates[length] >= kWanted[length]) continue;  // enough of this length
      ++mates[length];
      ASSERT_EQ(test::BruteMate(pos, length, rule), length) << what;
      const Solution s = Solve(solver, pos);
      ASSERT_EQ(s.length, length) << what;
      ExpectLineMates(pos, s.line, what);
    }
    for (int l = 1; l <= 5; l += 2) EXPECT_EQ(mates[l], kWanted[l]) << "mates in " << l << " found";
  }
}

// The search with every interposition counted takes the disproofs of one by
// the rule (a mate is never shorter with every drop counted): on random
// problems solved by the rule first, its lengths are the brute force's with
// every drop counted (and where it finds no mate within 5, neither does the
// brute force), and on the futile-drop cases it needs fewer nodes than
// without them.
TEST(Solver, EveryDropCountedTakesTheRulesDisproofs) {
  std::uint64_t borrowing = 0, alone = 0;
  for (const Futile& f : kFutile) {
    Position pos;
    ASSERT_EQ(shogi::ReadSfen(f.sfen, pos), "");
    Solver rules(16 << 20), plain(16 << 20), own(16 << 20);
    plain.CountFutileDrops(false);
    own.CountFutileDrops(false);
    plain.BorrowDisproofs(&rules);
    ASSERT_EQ(Solve(rules, pos).length, f.rule) << f.sfen;
    const Solution s = Solve(plain, pos);
    EXPECT_EQ(s.length, f.plain) << f.sfen;
    ExpectLineMates(pos, s.line, f.sfen);
    borrowing += s.nodes;
    alone += Solve(own, pos).nodes;
  }
  EXPECT_LT(borrowing, alone);

  std::mt19937 rng(13);
  Solver rules(16 << 20), plain(16 << 20);
  plain.CountFutileDrops(false);
  plain.BorrowDisproofs(&rules);
  int mates = 0, none = 0;
  for (int tried = 0; tried < 3000 && (mates < 30 || none < 30); ++tried) {
    const Position pos = RandomProblem(rng);
    if (pos.InCheck(shogi::kDefender)) continue;
    const std::string what = shogi::WriteSfen(pos);
    rules.StartProblem();
    const bool mated = MateWithin(rules, pos, 5) == Outcome::kProven;
    // Disproofs of every length below, as a verdict's searches leave them.
    for (int limit = 1; limit <= 5; limit += 2) MateWithin(rules, pos, limit);
    plain.StartProblem();
    const int length = MateWithin(plain, pos, 5) == Outcome::kProven ? ExactLength(plain, pos, 5) : -1;
    if (length < 0 && none < 30) {
      ++none;
      EXPECT_EQ(test::BruteMate(pos, 5, false), test::kNoMateWithin) << what;
    } else if (length > 0 && mates < 30) {
      ++mates;
      EXPECT_TRUE(mated) << what;  // a mate with every drop counted is one by the rule
      EXPECT_EQ(test::BruteMate(pos, length, false), length) << what;
    }
  }
  EXPECT_EQ(mates, 30);
  EXPECT_EQ(none, 30);
}

// A disproof holds for the hands its disproof hand covers and no more: after
// each random problem the solver finds no mate in, the same board with the
// attacker holding one more piece of a kind it already holds (one no one
// holds, else one of the defender's) is searched on the same table,
// against brute force.
// The disproofs found on the way (a defence after which the attacker has no
// check at all, a refuting drop, a repetition) must not pass for the richer
// attacker's.
TEST(Solver, ADisproofHoldsForNoAttackerRicherInAKindItHolds) {
  for (const bool rule : {true, false}) {
    std::mt19937 rng(rule ? 21 : 22);
    Solver solver(16 << 20);
    solver.CountFutileDrops(rule);
    int richerMates = 0, tried = 0;
    for (int n = 0; n < 4000 && tried < 300; ++n) {
      const Position pos = RandomProblem(rng);
      if (pos.InCheck(shogi::kDefender)) continue;
      solver.StartProblem();
      if (MateWithin(solver, pos, 3) != Outcome::kDisproven) continue;
      int used[8] = {};
      for (int file = 1; file <= 9; ++file)
        for (int rank = 1; rank <= 9; ++rank) {
          const shogi::Cell c = pos.At(shogi::MakeSquare(file, rank));
          if (shogi::IsPiece(c)) ++used[shogi::HandKind(shogi::CodeOf(c))];
        }
      for (int kind = shogi::kPawn; kind <= shogi::kRook; ++kind) {
        if (pos.HandCount(shogi::kAttacker, kind) == 0) continue;
        Position richer = pos;
        richer.SetHand(shogi::kAttacker, kind, pos.HandCount(shogi::kAttacker, kind) + 1);
        // From the pieces no one holds, else from the defender's hand.
        if (used[kind] + pos.HandCount(shogi::kAttacker, kind) + pos.HandCount(shogi::kDefender, kind) >=
            kSet[kind]) {
          if (pos.HandCount(shogi::kDefender, kind) == 0) continue;
          richer.SetHand(shogi::kDefender, kind, pos.HandCount(shogi::kDefender, kind) - 1);
        }
        const std::string what = shogi::WriteSfen(richer) + " after " + shogi::WriteSfen(pos) +
                                 (rule ? " (futile rule)" : " (every drop counted)");
        const int brute = test::BruteMate(richer, 3, rule);
        EXPECT_EQ(MateWithin(solver, richer, 3), brute <= 3 ? Outcome::kProven : Outcome::kDisproven) << what;
        richerMates += brute <= 3;
        ++tried;
      }
    }
    // The cases that can show the fault: the richer attacker mates.
    EXPECT_GE(richerMates, 3) << (rule ? "futile rule" : "every drop counted");
  }
}

// Disproofs made with plies to spare, where a defence that leaves the
// attacker no check is decided when first met, must hold for no attacker
// holding a first piece of a kind it lacks: more of a kind held bring no new
// check, a new kind may. After each check of a random problem that the
// solver finds no mate after within 4 plies, the same board with one piece
// of each kind of the defender's hand moved to the attacker's (one the
// attacker lacks) is searched on the same table, against brute force.
TEST(Solver, ADefenceLeavingNoCheckHoldsForNoAttackerWithANewKind) {
  for (const bool rule : {true, false}) {
    std::mt19937 rng(rule ? 31 : 32);
    Solver solver(16 << 20);
    solver.CountFutileDrops(rule);
    int newKindMates = 0, tried = 0;
    for (int n = 0; n < 3000 && tried < 600; ++n) {
      Position pos = RandomProblem(rng);
      if (pos.InCheck(shogi::kDefender)) continue;
      // The defender keeps one piece of two kinds: with a full hand to drop
      // from, the brute force takes too long.
      const int keep = static_cast<int>(rng() % 6) + 1;
      for (int kind = shogi::kPawn; kind <= shogi::kRook; ++kind)
        pos.SetHand(
            shogi::kDefender, kind,
            std::min(pos.HandCount(shogi::kDefender, kind), kind == keep || kind == keep + 1 ? 1 : 0));
      shogi::MoveList checks;
      shogi::GenerateChecks(pos, checks);
      for (const shogi::Move& check : checks) {
        Position child = pos;
        child.Play(check);
        solver.StartProblem();
        if (MateWithin(solver, child, 4) != Outcome::kDisproven) continue;
        for (int kind = shogi::kPawn; kind <= shogi::kRook; ++kind) {
          if (child.HandCount(shogi::kAttacker, kind) != 0 || child.HandCount(shogi::kDefender, kind) == 0)
            continue;
          Position richer = child;
          richer.SetHand(shogi::kAttacker, kind, 1);
          richer.SetHand(shogi::kDefender, kind, child.HandCount(shogi::kDefender, kind) - 1);
          const int brute = test::BruteDefence(richer, 4, rule);
          EXPECT_EQ(MateWithin(solver, richer, 4), brute <= 4 ? Outcome::kProven : Outcome::kDisproven)
              << shogi::WriteSfen(richer) << " after " << shogi::WriteSfen(child)
              << (rule ? " (futile rule)" : " (every drop counted)");
          newKindMates += brute <= 4;
          ++tried;
        }
      }
    }
    // The cases that can show the fault: the richer attacker mates.
    EXPECT_GE(newKindMates, 3) << (rule ? "futile rule" : "every drop counted");
  }
}

// 双玉: the attacker's king on the board. His moves must leave it out of
// check (a pinned piece gives no check, a check of it is answered by a move
// that checks too), and a checker pinned against it cannot take a drop
// between, which is then no futile interposition. The solver against the
// brute force, with the attacker to move and with the defender to move
// after a random check of his; enough of the positions show the rules at
// work (a defence that checks the attacker's king, an attacker's check that
// his king forbids).
TEST(Solver, AgreesWithBruteForceWithTheAttackersKing) {
  for (const bool rule : {true, false}) {
    std::mt19937 rng(rule ? 21 : 22);
    Solver solver(16 << 20);
    solver.CountFutileDrops(rule);
    constexpr int kWanted[6] = {0, 15, 0, 15, 0, 3};
    int mates[6] = {}, none = 0, defences = 0, counterChecks = 0, forbidden = 0;
    const auto enough = [&] { return mates[1] + mates[3] + mates[5] == 33 && defences == 60; };
    for (int tried = 0; tried < 4000 && !enough(); ++tried) {
      const Position pos = RandomProblem(rng, true);
      if (pos.InCheck(shogi::kDefender)) continue;
      const std::string what = shogi::WriteSfen(pos) + (rule ? " (futile rule)" : " (every drop counted)");
      // Checks the attacker's king forbids: pseudo-legal checks left out.
      shogi::MoveList all, checks;
      shogi::GenerateChecks(pos, checks);
      for (int sq = 0; sq < 81; ++sq) {
        shogi::GeneratePieceMovesTo(pos, shogi::MakeSquare(sq / 9 + 1, sq % 9 + 1), all);
        for (const shogi::Move& m : all)
          if (shogi::GivesCheck(pos, m) && !shogi::IsLegal(pos, m)) ++forbidden;
      }
      solver.StartProblem();
      const int length = MateWithin(solver, pos, 5) == Outcome::kProven ? ExactLength(solver, pos, 5) : -1;
      if (length < 0 && none < 100) {
        ++none;
        EXPECT_EQ(MateWithin(solver, pos, 3), Outcome::kDisproven) << what;
        EXPECT_EQ(test::BruteMate(pos, 3, rule), test::kNoMateWithin) << what;
      } else if (length > 0 && mates[length] < kWanted[length]) {
        ++mates[length];
        ASSERT_EQ(test::BruteMate(pos, length, rule), length) << what;
        const Solution s = Solve(solver, pos);
        ASSERT_EQ(s.length, length) << what;
        ExpectLineMates(pos, s.line, what);
      }
      // The defender to move, after one of the checks.
      if (checks.Size() == 0 || defences >= 60) continue;
      Position child = pos;
      child.Play(checks[static_cast<int>(rng() % static_cast<unsigned>(checks.Size()))]);
      shogi::MoveList evasions;
      shogi::GenerateEvasions(child, evasions);
      for (const shogi::Move& m : evasions) counterChecks += shogi::GivesCheck(child, m);
      ++defences;
      const int brute = test::BruteDefence(child, 4, rule);
      solver.StartProblem();
      const Outcome o = MateWithin(solver, child, 4);
      ASSERT_EQ(o, brute <= 4 ? Outcome::kProven : Outcome::kDisproven) << shogi::WriteSfen(child);
      if (brute <= 4) {
        EXPECT_EQ(ExactLength(solver, child, 4), brute) << shogi::WriteSfen(child);
      }
    }
    for (int l = 1; l <= 5; l += 2) EXPECT_EQ(mates[l], kWanted[l]) << "mates in " << l << " found";
    EXPECT_EQ(defences, 60);
    EXPECT_GT(counterChecks, 0);
    EXPECT_GT(forbidden, 0);
  }
}

}  // namespace
}  // namespace ranzo::mate
