#include "shogi/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "shogi/sfen.h"
#include "shogi/usi.h"

namespace ranzo::shogi {
namespace {

using test::PositionFromSfen;
using test::UsiMove;

// Move-path counts, counted again by tools/perft_reference.py, a separate and
// much slower counter; depth 1 also by hand where the comment says how. The
// mirrored twins (the board turned round, the sides swapped) must give the
// same counts.
struct PerftCase {
  const char* name;
  const char* sfen;
  std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

const PerftCase kPerft[] = {
    // The starting position; a middle game with pieces in both hands and
    // promoted pieces of both sides; a position with 593 moves.
    {"start", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", {30, 900, 25470, 719731}},
    {"matsuri", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", {207, 28684}},
    {"most_moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", {593}},
    // Pins. K: 4h 6h 4i 6i; the gold pinned on file 5 keeps 5g only.
    {"gold_pinned_on_file", "4r3k/9/9/9/9/9/9/4G4/4K4 b - 1", {5, 93, 841, 20210}},
    // K: 8h 8i 9h; the pinned bishop keeps its line: 8h 6f 5e and takes on 4d.
    {"bishop_pinned_on_diagonal", "8k/9/9/5b3/9/9/2B6/9/K8 b - 1", {7, 53, 644, 8388}},
    // No attacker's king. P 1c±, N 2c± 4c±, L 9c± 9b± 9a+, S in the zone 5 squares ±.
    {"promotions", "9/9/4S4/L7P/6N2/9/9/9/4k4 b - 1", {21, 105, 2030, 13804}},
    {"promotions_mirrored", "4K4/9/9/9/2n6/p7l/4s4/9/9 w - 1", {21, 105, 2030, 13804}},
    // P drops: 8 ranks on 6 files, 7 on files 3 and 7 (a square taken), none on
    // file 5 (二歩; the own と on file 3 and the defender's pawn on 7 do not
    // count); 5g5f; the と's 6 steps.
    {"double_pawn", "4k4/9/2p3+P2/9/9/9/4P4/9/9 b P 1", {69, 341, 4813}},
    // P*1b would mate (打ち歩詰め): 71 drops less that one; S ± on 5 squares; G 3.
    {"pawn_drop_mate", "6G1k/9/7S1/9/9/9/9/9/9 b P 1", {83, 19, 1488, 33313}},
    {"pawn_drop_mate_mirrored", "9/9/9/9/9/9/1s7/9/K1g6 w p 1", {83, 19, 1488, 33313}},
    // Without the gold the king escapes to 2a, so P*1b stands: 71 + 10.
    {"pawn_drop_check_escapes", "8k/9/7S1/9/9/9/9/9/9 b P 1", {81, 91, 2366}},
    // The defender's gold could take on 1b but is pinned by the bishop.
    {"pawn_drop_mate_pinned_guard", "6G1k/7g1/9/5B1N1/9/9/9/9/9 b P 1", {91, 143, 7927}},
    // In check from 5i: K 4a 6a 4b 6b; G drops 5b..5h; B takes on 5i, ±.
    {"evasions", "4k4/9/9/9/8b/9/9/9/4R4 w g 1", {13, 163, 7038}},
    // R on 80 squares, L on 71 (not rank a), N on 62 (not ranks a, b).
    {"drop_ranks", "9/9/9/9/4k4/9/9/9/9 b RNL 1", {213, 1533}},
    {"drop_ranks_mirrored", "9/9/9/9/4K4/9/9/9/9 w rnl 1", {213, 1533}},
    // A problem: the defender holds the rest of the set. P 5b±, G on 79 squares.
    {"problem_full_hand", "4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1", {81, 38080, 271077}},
};

TEST(Perft, CountsMoveSequences) {
  for (const PerftCase& c : kPerft) {
    const Position pos = PositionFromSfen(c.sfen);
    for (std::size_t d = 0; d < c.counts.size(); ++d)
      EXPECT_EQ(Perft(pos, static_cast<int>(d + 1)), c.counts[d]) << c.name << " depth " << d + 1;
  }
}

// Counted by hand. The kings on 9i and 1a are too far apart to meet within
// four moves: the corner king has 3 moves, from 8i or 9h 5, from 8h 8; and
// the same for the other corner. Depth 2: 3 * 3. Depth 3: 3 * (5 + 8 + 5).
// Depth 4: 18 * 18. A mated side has no move, and nothing follows it.
TEST(Perft, CountedByHand) {
  const Position kings = PositionFromSfen("8k/9/9/9/9/9/9/9/K8 b - 1");
  const std::uint64_t counts[] = {3, 9, 54, 324};
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(Perft(kings, d), counts[d - 1]) << "depth " << d;
  const Position mated = PositionFromSfen("8k/8G/7S1/9/9/9/9/9/9 w - 1");
  EXPECT_EQ(Perft(mated, 1), 0u);
  EXPECT_EQ(Perft(mated, 2), 0u);
}

bool Generates(const Position& pos, Move m) {
  MoveList list;
  GenerateMoves(pos, list);
  return std::find(list.begin(), list.end(), m) != list.end();
}

// The moves to one square are those of the whole list that land there, in
// the same order, for every square of every perft position and the positions
// one move later (drops, pins, checks and 打ち歩詰め among them).
TEST(GenerateMovesTo, IsTheWholeListFilteredByDestination) {
  for (const PerftCase& c : kPerft) {
    const Position start = PositionFromSfen(c.sfen);
    MoveList first;
    GenerateMoves(start, first);
    std::vector<Position> positions{start};
    for (int i = 0; i < first.Size(); i += 7) {
      positions.push_back(start);
      positions.back().Play(first[i]);
    }
    for (const Position& pos : positions) {
      MoveList all, to;
      GenerateMoves(pos, all);
      for (int file = 1; file <= 9; ++file) {
        for (int rank = 1; rank <= 9; ++rank) {
          const Square sq = MakeSquare(file, rank);
          GenerateMovesTo(pos, sq, to);
          std::vector<Move> want;
          for (const Move& m : all)
            if (m.to == sq) want.push_back(m);
          ASSERT_EQ(std::vector<Move>(to.begin(), to.end()), want) << c.sfen << " square " << file << rank;
        }
      }
    }
  }
}

// The evasions and the checks of every perft position and of every position
// one move later are those of the full generator.
TEST(GenerateEvasions, AgreesWithTheFullListOnThePerftPositions) {
  const auto sorted = [](const MoveList& list) {
    std::vector<std::string> out;
    for (const Move& m : list) out.push_back(shogi::UsiMove(m));
    std::sort(out.begin(), out.end());
    return out;
  };
  int inCheck = 0;
  for (const PerftCase& c : kPerft) {
    const Position start = PositionFromSfen(c.sfen);
    MoveList first;
    GenerateMoves(start, first);
    std::vector<Position> positions{start};
    for (const Move& m : first) {
      Position next = start;
      next.Play(m);
      positions.push_back(next);
    }
    for (const Position& pos : positions) {
      MoveList all, mine, checking;
      GenerateMoves(pos, all);
      if (pos.InCheck(pos.ToMove())) {
        ++inCheck;
        GenerateEvasions(pos, mine);
        EXPECT_EQ(sorted(mine), sorted(all)) << c.name;
      }
      for (const Move& m : all)
        if (GivesCheck(pos, m)) checking.Add(m);
      GenerateChecks(pos, mine);
      EXPECT_EQ(sorted(mine), sorted(checking)) << c.name;
    }
  }
  EXPECT_GT(inCheck, 100);
}

struct LegalityCase {
  const char* sfen;
  const char* move;  // USI
  bool legal;
};

const LegalityCase kLegality[] = {
    // 二歩: only an unpromoted pawn of the same side blocks the file.
    {"4k4/9/9/9/9/9/4P4/9/9 b P 1", "P*5e", false},
    {"4k4/9/9/9/9/9/4P4/9/9 b P 1", "P*4e", true},
    {"4k4/9/9/9/9/9/4+P4/9/9 b P 1", "P*5e", true},
    {"4k4/4p4/9/9/9/9/9/9/9 b P 1", "P*5e", true},
    {"4k4/4p4/9/9/9/9/9/9/4K4 w p 1", "p*5e", false},
    {"4k4/4p4/9/9/9/9/9/9/4K4 w p 1", "p*4e", true},
    // Drops where the piece could move again, for either side.
    {"9/9/9/9/9/9/9/9/9 b PLN 1", "P*5a", false},
    {"9/9/9/9/9/9/9/9/9 b PLN 1", "P*5b", true},
    {"9/9/9/9/9/9/9/9/9 b PLN 1", "L*5a", false},
    {"9/9/9/9/9/9/9/9/9 b PLN 1", "L*5b", true},
    {"9/9/9/9/9/9/9/9/9 b PLN 1", "N*5b", false},
    {"9/9/9/9/9/9/9/9/9 b PLN 1", "N*5c", true},
    {"9/9/9/9/9/9/9/9/9 w pln 1", "p*5i", false},
    {"9/9/9/9/9/9/9/9/9 w pln 1", "l*5h", true},
    {"9/9/9/9/9/9/9/9/9 w pln 1", "n*5h", false},
    {"9/9/9/9/9/9/9/9/9 w pln 1", "n*5g", true},
    {"9/9/9/9/9/9/9/9/9 b - 1", "G*5e", false},  // nothing in hand
    // Forced and optional promotion.
    {"9/8P/L8/7N1/7N1/9/9/9/9 b - 1", "1b1a", false},
    {"9/8P/L8/7N1/7N1/9/9/9/9 b - 1", "1b1a+", true},
    {"9/8P/L8/7N1/7N1/9/9/9/9 b - 1", "2d3b", false},
    {"9/8P/L8/7N1/7N1/9/9/9/9 b - 1", "2d3b+", true},
    {"9/8P/L8/7N1/7N1/9/9/9/9 b - 1", "2e1c", true},
    {"9/8P/L8/7N1/7N1/9/9/9/9 b - 1", "2e1c+", true},
    {"9/8P/L8/7N1/7N1/9/9/9/9 b - 1", "9c9b", true},
    {"9/8P/L8/7N1/7N1/9/9/9/9 b - 1", "9c9a", false},
    {"9/8P/L8/7N1/7N1/9/9/9/9 b - 1", "9c9a+", true},
    {"9/9/9/9/9/9/9/p8/9 w - 1", "9h9i", false},
    {"9/9/9/9/9/9/9/p8/9 w - 1", "9h9i+", true},
    {"9/9/9/9/9/9/4n4/9/9 w - 1", "5g4i+", true},
    {"9/9/9/9/9/9/4n4/9/9 w - 1", "5g4i", false},
    {"9/9/9/9/9/4n4/9/9/9 w - 1", "5f4h", false},
    {"9/9/9/9/9/4n4/9/9/9 w - 1", "5f4h+", true},
    // Promotion needs the zone at one end of the move, and a piece that promotes.
    {"9/9/9/9/4P4/9/9/9/9 b - 1", "5e5d+", false},
    {"9/9/4S4/9/9/9/9/9/9 b - 1", "5c4d+", true},
    {"9/9/4G4/9/9/9/9/9/9 b - 1", "5c5b+", false},
    {"9/9/4+P4/9/9/9/9/9/9 b - 1", "5c5b+", false},
    {"9/9/9/9/9/9/9/9/B8 b - 1", "9i3c+", true},
    {"9/9/9/9/9/9/9/9/B8 b - 1", "9i4d+", false},
    {"9/9/9/9/9/9/9/9/4K4 b - 1", "5i5h+", false},
    {"9/9/9/9/9/9/4s4/9/9 w - 1", "5g4f+", true},
    // Pins and the king's own safety.
    {"4r3k/9/9/9/9/9/9/4G4/4K4 b - 1", "5h5g", true},
    {"4r3k/9/9/9/9/9/9/4G4/4K4 b - 1", "5h4g", false},
    {"4r3k/9/9/9/9/9/9/4G4/4K4 b - 1", "5h6h", false},
    {"4r3k/9/9/9/9/9/9/4G4/4K4 b - 1", "5i4h", true},
    {"9/4k4/9/9/9/9/9/9/4R4 w - 1", "5b5a", false},  // away along the rook's line
    {"9/4k4/9/9/9/9/9/9/4R4 w - 1", "5b4a", true},
    {"4k4/9/9/9/8b/9/9/9/4R4 w g 1", "G*5b", true},
    {"4k4/9/9/9/8b/9/9/9/4R4 w g 1", "G*4b", false},  // leaves the check
    {"4k4/9/9/9/8b/9/9/9/4R4 w g 1", "1e2d", false},
    {"4k4/9/9/9/8b/9/9/9/4R4 w g 1", "1e5i", true},
    // A side without a king moves as it likes.
    {"4r4/9/9/9/9/9/9/4G4/9 b - 1", "5h4g", true},
    // 打ち歩詰め, and the pawn checks that are not mate; 突き歩詰め stands.
    {"6G1k/9/7S1/9/9/9/9/9/9 b P 1", "P*1b", false},
    {"8k/9/7S1/9/9/9/9/9/9 b P 1", "P*1b", true},
    {"6G1k/7g1/9/5B1N1/9/9/9/9/9 b P 1", "P*1b", false},
    {"6G1k/7g1/9/7N1/9/9/9/9/9 b P 1", "P*1b", true},
    {"9/9/9/9/9/9/1s7/9/K1g6 w p 1", "p*9h", false},
    {"6G1k/9/7SP/9/9/9/9/9/9 b - 1", "1c1b", true},
};

TEST(GenerateMoves, KeepsTheLegalMovesOnly) {
  for (const LegalityCase& c : kLegality) {
    const Position pos = PositionFromSfen(c.sfen);
    EXPECT_EQ(Generates(pos, UsiMove(pos, c.move)), c.legal) << c.sfen << " " << c.move;
  }
}

struct MateCase {
  const char* sfen;
  bool inCheck;
  bool hasMove;
};

const MateCase kMate[] = {
    {"8k/8G/7S1/9/9/9/9/9/9 w - 1", true, false},    // the gold is guarded
    {"8k/8G/9/9/9/9/9/9/9 w - 1", true, true},       // the king takes it
    {"8k/6G2/9/9/9/9/9/9/8R w - 1", true, false},    // the rook's check from afar
    {"8k/6G2/9/9/9/9/9/9/8R w p 1", true, true},     // a pawn dropped between
    {"8k/6G2/9/9/9/9/9/9/7gR w - 1", true, true},    // the gold takes the rook
    {"6G1k/8P/7S1/9/9/9/9/9/9 w - 1", true, false},  // mate by a pawn pushed
    {"6G1k/9/7S1/9/9/9/9/9/9 w - 1", false, false},  // no move, but no check
    {"9/9/9/9/9/9/1s7/g8/K8 b - 1", true, false},    // the attacker's king mated
    {"9/9/9/9/9/9/9/9/9 b - 1", false, false},       // no king, no move
};

TEST(Checkmate, NeedsACheckAndNoMove) {
  for (const MateCase& c : kMate) {
    const Position pos = PositionFromSfen(c.sfen);
    EXPECT_EQ(pos.InCheck(pos.ToMove()), c.inCheck) << c.sfen;
    EXPECT_EQ(HasLegalMove(pos), c.hasMove) << c.sfen;
    EXPECT_EQ(IsCheckmate(pos), c.inCheck && !c.hasMove) << c.sfen;
  }
}

}  // namespace
}  // namespace ranzo::shogi
