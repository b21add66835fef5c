#include "shogi/usi.h"

#include <gtest/gtest.h>

#include <string>

#include "shogi/movegen.h"

namespace ranzo::shogi {
namespace {

TEST(Sfen, ReadsAndWritesTheSamePosition) {
  // Promoted pieces of both sides, counts in hand, ranks full and empty.
  const char* const cases[] = {
      "4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1",
      "k1+P4n1/2L+P2sL1/r4+P+P1P/+BpP+Pl1+Rg1/NP1S+PP+p1g/2L+p1g+P1+P/Ps1G1+P1N1/1sN1P4/B8 b - 1",
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
      "g3p3+r/3lPG3/1s4ppp/1l1B4P/L2b1kPl1/3+p3+R+p/3+p2+s1S/+NP+p1gS3/1g+p2P3 b 4P3n 1",
  };
  for (const char* sfen : cases) {
    Position pos;
    EXPECT_EQ(ReadSfen(sfen, pos), "") << sfen;
    EXPECT_EQ(WriteSfen(pos), sfen);
  }
  Position pos;
  ASSERT_EQ(ReadSfen("sfen 4k4/9/4P4/9/9/9/9/9/9 b G2r 1", pos), "");
  EXPECT_EQ(pos.At(MakeSquare(5, 1)), MakeCell(kDefender, kKing));
  EXPECT_EQ(pos.At(MakeSquare(5, 3)), MakeCell(kAttacker, kPawn));
  EXPECT_EQ(pos.HandCount(kAttacker, kGold), 1);
  EXPECT_EQ(pos.HandCount(kDefender, kRook), 2);
  EXPECT_EQ(pos.King(kDefender), MakeSquare(5, 1));
}

TEST(Sfen, RejectsDamagedText) {
  const char* const cases[] = {
      "",
      "sfen",
      "4k4/9/9/9/9/9/9/9 b - 1",      // eight ranks
      "4k5/9/9/9/9/9/9/9/9 b - 1",    // a rank of ten squares
      "4k3/9/9/9/9/9/9/9/9 b - 1",    // a rank of eight
      "4x4/9/9/9/9/9/9/9/9 b - 1",    // no such piece
      "4+k4/9/9/9/9/9/9/9/9 b - 1",   // a promoted king
      "4k4/9/9/9/9/9/9/9/9 x - 1",    // side to move
      "4k4/9/9/9/9/9/9/9/9 b",        // no hands
      "4k4/9/9/9/9/9/9/9/9 b 2K 1",   // a king in hand
      "4k4/9/9/9/9/9/9/9/9 b G2 1",   // a count without a piece
      "4k4/9/9/9/9/9/9/9/9/9 b - 1",  // ten ranks
  };
  for (const char* sfen : cases) {
    Position pos;
    EXPECT_NE(ReadSfen(sfen, pos), "") << sfen;
  }
}

TEST(Usi, MovesReadAndWrittenAlike) {
  Position pos;
  ASSERT_EQ(ReadSfen("4k4/9/4P4/9/9/9/2B6/9/8L b GP 1", pos), "");
  MoveList moves;
  GenerateMoves(pos, moves);
  int seen = 0;
  for (const Move& m : moves) {
    Move read{};
    ASSERT_TRUE(ParseUsiMove(pos, UsiMove(m), read)) << UsiMove(m);
    EXPECT_EQ(read, m) << UsiMove(m);
    ++seen;
  }
  EXPECT_GT(seen, 100);
  EXPECT_EQ(UsiMove(MakeDrop(MakeSquare(5, 2), kGold)), "G*5b");
  EXPECT_EQ(UsiMove(MakeBoardMove(MakeSquare(7, 7), MakeSquare(3, 3), kBishop, true)), "7g3c+");
  for (const char* bad : {"", "G*5a5", "G*5c", "R*4a", "5a5b", "1i1j", "0a1a", "p*4b", "7g3c=", "K*4b"}) {
    Move m{};
    EXPECT_FALSE(ParseUsiMove(pos, bad, m)) << bad;
  }
}

}  // namespace
}  // namespace ranzo::shogi
