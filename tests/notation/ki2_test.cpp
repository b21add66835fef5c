#include "notation/ki2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "notation/notation.h"
#include "shogi/movegen.h"
#include "shogi/sfen.h"
#include "support/record_builder.h"

namespace ranzo::notation {

using namespace shogi;  // the squares, pieces and moves of the rules engine
namespace {

using test::PositionFromSfen;
using test::Sjis;
using test::UsiMove;
using test::UsiSquare;

constexpr auto kAscii = SquareStyle::kAscii;
constexpr auto kStandard = SquareStyle::kStandard;

// The writer's text; fails the test when the words do not name the move alone.
std::string Written(const Position& pos, const Move& m, Square previous, SquareStyle style) {
  char buffer[kMaxKi2MoveLength];
  const Ki2Text text = WriteKi2Move(pos, m, previous, style, buffer);
  EXPECT_LE(text.length, kMaxKi2MoveLength);
  EXPECT_TRUE(text.unique);
  return std::string(buffer, text.length);
}

struct Case {
  const char* sfen;
  const char* move;      // USI
  const char* previous;  // USI square, for 同
  const char* text;      // UTF-8
};

void Check(const Case& c, SquareStyle style) {
  SCOPED_TRACE(testing::Message() << c.sfen << " " << c.move << " " << c.text);
  const Position pos = PositionFromSfen(c.sfen);
  const Move m = UsiMove(pos, c.move);
  MoveList legal;
  GenerateMoves(pos, legal);
  ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << "not a legal move";
  const std::string text = Written(pos, m, UsiSquare(c.previous), style);
  EXPECT_EQ(text, Sjis(c.text));
  const Resolution back = ResolveMove(pos, text, UsiSquare(c.previous));
  EXPECT_EQ(back.status, ResolveStatus::kOk);
  EXPECT_EQ(back.move, m);
}

template <std::size_t N>
void CheckAll(const Case (&cases)[N], SquareStyle style = kAscii) {
  for (const Case& c : cases) Check(c, style);
}

// Golds on 21, 32 and 23 round 22; on 33, 23 and 13 below it.
constexpr const char* kGoldsRound = "4k2G1/6G2/7G1/9/9/9/9/9/9 b - 1";
constexpr const char* kGoldsInARow = "4k4/9/6GGG/9/9/9/9/9/9 b - 1";

const Case kVerticalAndStraight[] = {
    {kGoldsRound, "2a2b", "", "22金引"},
    {kGoldsRound, "3b2b", "", "22金寄"},
    {kGoldsRound, "2c2b", "", "22金上"},
    {kGoldsInARow, "3c2b", "", "22金左"},
    {kGoldsInARow, "2c2b", "", "22金直"},
    {kGoldsInARow, "1c2b", "", "22金右"},
    // 13 goes straight up beside 23: 直; 23 is then the left one.
    {kGoldsInARow, "1c1b", "", "12金直"},
    {kGoldsInARow, "2c1b", "", "12金左"},
    // Straight up, but the only one moving up: 上, not 直.
    {"4k4/6G2/7G1/9/9/9/9/9/9 b - 1", "2c2b", "", "22金上"},
    {"4k4/6G2/7G1/9/9/9/9/9/9 b - 1", "3b2b", "", "22金寄"},
    // Knights come from the left or the right only.
    {"4k4/9/9/9/9/9/5N1N1/9/9 b - 1", "2g3e", "", "35桂右"},
    {"4k4/9/9/9/9/9/5N1N1/9/9 b - 1", "4g3e", "", "35桂左"},
};

// Around 55, outside the zones: 右 and 左 alone where the file sets the
// piece apart from all others, with 上/引/寄 where another stands on its file.
const Case kSideWords[] = {
    // Silvers on 64, 66, 46.
    {"8k/9/9/3S5/9/3S1S3/9/9/9 b - 1", "6d5e", "", "55銀引"},
    {"8k/9/9/3S5/9/3S1S3/9/9/9 b - 1", "6f5e", "", "55銀左上"},
    {"8k/9/9/3S5/9/3S1S3/9/9/9 b - 1", "4f5e", "", "55銀右"},
    // Silvers on 64, 44, 46.
    {"8k/9/9/3S1S3/9/5S3/9/9/9 b - 1", "4d5e", "", "55銀右引"},
    {"8k/9/9/3S1S3/9/5S3/9/9/9 b - 1", "6d5e", "", "55銀左"},
    {"8k/9/9/3S1S3/9/5S3/9/9/9 b - 1", "4f5e", "", "55銀上"},
    // Golds on 65, 45, 66.
    {"8k/9/9/9/3G1G3/3G5/9/9/9 b - 1", "6e5e", "", "55金左寄"},
    {"8k/9/9/9/3G1G3/3G5/9/9/9 b - 1", "4e5e", "", "55金右"},
    {"8k/9/9/9/3G1G3/3G5/9/9/9 b - 1", "6f5e", "", "55金上"},
    // Bishops on 44 and 15 moving up to 33, on 51 moving back: 44 and 51 both
    // come from the left, so 44 is 左上.
    {"4B4/9/9/5B3/8B/9/9/k8/9 b - 1", "4d3c+", "", "33角左上成"},
    {"4B4/9/9/5B3/8B/9/9/k8/9 b - 1", "1e3c", "", "33角右不成"},
    {"4B4/9/9/5B3/8B/9/9/k8/9 b - 1", "5a3c+", "", "33角引成"},
    // The same with the one moving up from the left on 66, farther left than
    // 42: still 左上, though 66 stands farthest left of all.
    {"k8/5B3/9/9/8B/3B5/9/9/9 b - 1", "6f3c+", "", "33角左上成"},
    {"k8/5B3/9/9/8B/3B5/9/9/9 b - 1", "4b3c", "", "33角引不成"},
    {"k8/5B3/9/9/8B/3B5/9/9/9 b - 1", "1e3c+", "", "33角右成"},
};

// The defender's forward is towards rank 9, its right towards file 9: the
// same pieces turned round take the same words.
const Case kDefender[] = {
    // Golds on 97, 87, 77 and 89, going to 88.
    {"9/9/9/9/9/9/ggg6/9/1g7 w - 1", "9g8h", "", "88金右"},
    {"9/9/9/9/9/9/ggg6/9/1g7 w - 1", "7g8h", "", "88金左"},
    {"9/9/9/9/9/9/ggg6/9/1g7 w - 1", "8g8h", "", "88金直"},
    {"9/9/9/9/9/9/ggg6/9/1g7 w - 1", "8i8h", "", "88金引"},
    // The silvers of kSideWords turned round: on 66, 46, 64.
    {"9/9/9/3s5/9/3s1s3/9/9/8K w - 1", "6f5e", "", "55銀右引"},
    {"9/9/9/3s5/9/3s1s3/9/9/8K w - 1", "4f5e", "", "55銀左"},
    {"9/9/9/3s5/9/3s1s3/9/9/8K w - 1", "6d5e", "", "55銀上"},
    // The golds turned round: on 45, 65, 44.
    {"9/9/9/5g3/3g1g3/9/9/9/8K w - 1", "4e5e", "", "55金左寄"},
    {"9/9/9/5g3/3g1g3/9/9/9/8K w - 1", "6e5e", "", "55金右"},
    {"9/9/9/5g3/3g1g3/9/9/9/8K w - 1", "4d5e", "", "55金上"},
};

// 龍 and 馬 take 右 and 左 first, never 直, and 上/引/寄 when both stand on one file.
const Case kDragonsAndHorses[] = {
    {"2k6/9/9/9/4+R3+R/9/9/9/9 b - 1", "5e3e", "", "35龍左"},
    {"2k6/9/9/9/4+R3+R/9/9/9/9 b - 1", "1e3e", "", "35龍右"},
    // 23 straight up beside 33's diagonal step: 右, where a gold would take 直;
    // beside 13's, 左.
    {"9/9/6+R+R1/9/9/9/9/9/k8 b - 1", "2c2b", "", "22龍右"},
    {"9/9/6+R+R1/9/9/9/9/9/k8 b - 1", "3c2b", "", "22龍左"},
    {"9/9/7+R+R/9/9/9/9/9/k8 b - 1", "2c2b", "", "22龍左"},
    {"9/9/7+R+R/9/9/9/9/9/k8 b - 1", "1c2b", "", "22龍右"},
    // From either side, moving differently: the movement alone, as for any piece.
    {"9/8+R/6+R2/9/9/9/9/9/k8 b - 1", "3c2b", "", "22龍上"},
    {"9/8+R/6+R2/9/9/9/9/9/k8 b - 1", "1b2b", "", "22龍寄"},
    {"6+B2/8+B/9/9/9/9/9/9/k8 b - 1", "3a2b", "", "22馬引"},
    {"6+B2/8+B/9/9/9/9/9/9/k8 b - 1", "1b2b", "", "22馬寄"},
    // Both on the left of 22, one stepping back, one moving sideways.
    {"6+R2/4+R4/9/9/9/9/9/9/k8 b - 1", "3a2b", "", "22龍引"},
    {"6+R2/4+R4/9/9/9/9/9/9/k8 b - 1", "5b2b", "", "22龍寄"},
    // On one file.
    {"7+R1/9/7+R1/9/9/9/9/9/k8 b - 1", "2a2b", "", "22龍引"},
    {"7+R1/9/7+R1/9/9/9/9/9/k8 b - 1", "2c2b", "", "22龍上"},
    {"4k4/9/7+B1/5+B3/9/9/9/9/9 b - 1", "2c2b", "", "22馬右"},
    {"4k4/9/7+B1/5+B3/9/9/9/9/9 b - 1", "4d2b", "", "22馬左"},
    {"8+B/9/8+B/9/9/9/9/k8/9 b - 1", "1a2b", "", "22馬引"},
    {"8+B/9/8+B/9/9/9/9/k8/9 b - 1", "1c2b", "", "22馬上"},
    // The defender's: right is towards file 9.
    {"9/9/9/9/+r3+r4/9/9/9/6K2 w - 1", "9e7e", "", "75龍右"},
    {"9/9/9/9/+r3+r4/9/9/9/6K2 w - 1", "5e7e", "", "75龍左"},
    // Three dragons in a row, which no set holds: the middle one straight up.
    {"9/9/6+R+R+R/9/9/9/9/9/k8 b - 1", "2c2b", "", "22龍直"},
    {"9/9/6+R+R+R/9/9/9/9/9/k8 b - 1", "3c2b", "", "22龍左"},
    {"9/9/6+R+R+R/9/9/9/9/9/k8 b - 1", "1c2b", "", "22龍右"},
};

// No words where no other piece of the same code can go there.
const Case kNoWords[] = {
    {"4k4/9/7G1/9/9/9/9/9/9 b - 1", "2c2b", "", "22金"},
    {"4k4/9/4G2G1/9/9/9/9/9/9 b - 1", "2c2b", "", "22金"},
    // The gold on 58, pinned by the rook on 51, still counts: KI2 readers tell
    // apart the pieces as they stand.
    {"k3r4/9/9/9/9/9/6G2/4G4/4K4 b - 1", "3g4g", "", "47金寄"},
    {"k8/9/9/9/9/9/6G2/4G4/4K4 b - 1", "3g4g", "", "47金寄"},
    // 成銀, と and 金 are different pieces.
    {"4k4/9/6G+SG/9/9/9/9/9/9 b - 1", "2c2b", "", "22成銀"},
    {"4k4/9/6G+SG/9/9/9/9/9/9 b - 1", "3c2b", "", "22金左"},
    {"4k4/9/6G+SG/9/9/9/9/9/9 b - 1", "1c2b", "", "22金右"},
    {"4k4/9/7+PG/9/9/9/9/9/9 b - 1", "2c2b", "", "22と"},
    {"4k4/9/7+PG/9/9/9/9/9/9 b - 1", "1c2b", "", "22金"},
    // The other's pieces do not count.
    {"4k4/9/7Gg/9/9/9/9/9/9 b - 1", "2c2b", "", "22金"},
};

// 打 only where a piece of the kind on the mover's board could go there too.
const Case kDrops[] = {
    {"4k4/9/9/9/9/9/9/9/7R1 b R 1", "R*2d", "", "24飛打"},
    {"4k4/9/9/9/9/9/9/9/7R1 b R 1", "2i2d", "", "24飛"},
    {"4k4/9/9/9/9/9/9/9/7R1 b R 1", "R*3d", "", "34飛"},
    {"4k4/9/9/9/9/9/9/9/7+R1 b R 1", "R*2d", "", "24飛"},
    // The defender in check from 19: the silver on 22 can go to 13 but not to 12.
    {"8k/7s1/9/9/9/9/9/9/8R w ps 1", "S*1c", "", "13銀打"},
    {"8k/7s1/9/9/9/9/9/9/8R w ps 1", "2b1c", "", "13銀"},
    {"8k/7s1/9/9/9/9/9/9/8R w ps 1", "S*1b", "", "12銀"},
    {"8k/7s1/9/9/9/9/9/9/8R w ps 1", "P*1c", "", "13歩"},
};

const Case kPromotions[] = {
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "2d2c+", "", "23銀成"},
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "2d2c", "", "23銀不成"},
    {"4k4/9/7S1/9/9/9/9/9/9 b - 1", "2c3d+", "", "34銀成"},  // out of the zone
    {"4k4/9/7S1/9/9/9/9/9/9 b - 1", "2c3d", "", "34銀不成"},
    {"4k4/9/9/9/7S1/9/9/9/9 b - 1", "2e2d", "", "24銀"},
    {"4k4/8P/9/9/9/9/9/9/9 b - 1", "1b1a+", "", "11歩成"},  // forced: 成 all the same
    {"9/9/9/9/9/9/9/9/8L b - 1", "1i1c+", "", "13香成"},
    {"9/9/9/9/9/9/9/9/8L b - 1", "1i1c", "", "13香不成"},
    {"9/9/9/9/9/9/9/9/8L b - 1", "1i1d", "", "14香"},
    {"4k4/9/4G4/9/9/9/9/9/9 b - 1", "5c5b", "", "52金"},
    {"4k4/9/8+P/9/9/9/9/9/9 b - 1", "1c1b", "", "12と"},
    {"9/9/9/9/9/4s4/9/9/9 w - 1", "5f5g+", "", "57銀成"},
    {"9/9/9/9/9/4s4/9/9/9 w - 1", "5f5g", "", "57銀不成"},
    {"9/9/9/9/9/4s4/9/9/9 w - 1", "5f4e", "", "45銀"},
};

// 同 for the destination of the move before, then the piece and its words.
const Case kSame[] = {
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2i2c+", "2c", "同飛成"},
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2i2c", "2c", "同飛不成"},
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2i2c+", "5e", "23飛成"},
    {"4k3B/7p1/9/5B3/9/9/9/9/9 b - 1", "4d2b+", "2b", "同角上成"},
    {"4k3B/7p1/9/5B3/9/9/9/9/9 b - 1", "1a2b", "2b", "同角引不成"},
    {"9/8k/7R1/9/9/9/9/9/9 w - 1", "1b2c", "2c", "同玉"},
};

TEST(WriteKi2Move, VerticalWordsAndStraight) { CheckAll(kVerticalAndStraight); }
TEST(WriteKi2Move, RightAndLeftAloneOrWithAVerticalWord) { CheckAll(kSideWords); }
TEST(WriteKi2Move, DefenderSeesTheBoardTurnedRound) { CheckAll(kDefender); }
TEST(WriteKi2Move, DragonsAndHorsesTakeTheMovementFirst) { CheckAll(kDragonsAndHorses); }
TEST(WriteKi2Move, NoWordsWithoutAnotherPieceOfTheCode) { CheckAll(kNoWords); }
TEST(WriteKi2Move, DropWordOnlyWhereABoardPieceCouldGo) { CheckAll(kDrops); }
TEST(WriteKi2Move, PromotionWords) { CheckAll(kPromotions); }
TEST(WriteKi2Move, SameSquare) { CheckAll(kSame); }

// The standard square: a full-width file digit and a kanji rank; 同 and the
// words stay as they are.
const Case kStandardSquares[] = {
    {"9/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", "", "５八玉"},
    {"9/9/9/9/9/9/9/K8/9 b - 1", "9h9i", "", "９九玉"},
    {"4k4/8P/9/9/9/9/9/9/9 b - 1", "1b1a+", "", "１一歩成"},
    {"4k4/9/9/9/9/9/9/9/7R1 b R 1", "R*2d", "", "２四飛打"},
    {"4k4/9/9/9/9/9/5N1N1/9/9 b - 1", "2g3e", "", "３五桂右"},
    {"8k/9/9/3S1S3/9/5S3/9/9/9 b - 1", "4d5e", "", "５五銀右引"},
    {"4k4/9/6+L+S+P/9/9/9/9/9/9 b - 1", "3c4b", "", "４二成香"},
    {"4k4/9/6+L+S+P/9/9/9/9/9/9 b - 1", "2c2b", "", "２二成銀"},
    {"4k4/6+N2/7+N1/9/9/9/9/9/9 b - 1", "2c2b", "", "２二成桂上"},
    {"4k4/9/7+B1/5+B3/9/9/9/9/9 b - 1", "4d2b", "", "２二馬左"},
    {"2k6/9/9/9/4+R3+R/9/9/9/9 b - 1", "1e3e", "", "３五龍右"},
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2i2c+", "2c", "同飛成"},
    {"4k3B/7p1/9/5B3/9/9/9/9/9 b - 1", "4d2b+", "2b", "同角上成"},
    {"9/9/9/9/9/4s4/9/9/9 w - 1", "5f5g", "", "５七銀不成"},
};

TEST(WriteKi2Move, StandardSquares) { CheckAll(kStandardSquares, kStandard); }

TEST(WriteKi2Move, BothSquareStylesOnEveryFileAndRank) {
  // A dragon on 55 reaches file 5 and rank 5 end to end.
  const Position pos = PositionFromSfen("9/9/9/9/4+R4/9/9/9/9 b - 1");
  const struct {
    const char* usi;
    const char* ascii;
    const char* standard;
  } cases[] = {
      {"5e5a", "51龍", "５一龍"}, {"5e5b", "52龍", "５二龍"}, {"5e5c", "53龍", "５三龍"},
      {"5e5d", "54龍", "５四龍"}, {"5e5f", "56龍", "５六龍"}, {"5e5g", "57龍", "５七龍"},
      {"5e5h", "58龍", "５八龍"}, {"5e5i", "59龍", "５九龍"}, {"5e1e", "15龍", "１五龍"},
      {"5e2e", "25龍", "２五龍"}, {"5e3e", "35龍", "３五龍"}, {"5e4e", "45龍", "４五龍"},
      {"5e6e", "65龍", "６五龍"}, {"5e7e", "75龍", "７五龍"}, {"5e8e", "85龍", "８五龍"},
      {"5e9e", "95龍", "９五龍"},
  };
  for (const auto& c : cases) {
    const Move m = UsiMove(pos, c.usi);
    EXPECT_EQ(Written(pos, m, kNoSquare, kAscii), Sjis(c.ascii)) << c.usi;
    EXPECT_EQ(Written(pos, m, kNoSquare, kStandard), Sjis(c.standard)) << c.usi;
  }
}

// More pieces than a set holds: no words of the notation name the piece; the
// text is marked so, and picks it as the farthest right or left where it can.
TEST(WriteKi2Move, PiecesBeyondTheSet) {
  char buffer[kMaxKi2MoveLength];
  const auto write = [&buffer](const Position& pos, const char* usi, bool& unique) {
    const Ki2Text text = WriteKi2Move(pos, UsiMove(pos, usi), kNoSquare, kAscii, buffer);
    unique = text.unique;
    return std::string(buffer, text.length);
  };
  bool unique = true;
  // Dragons on 31, 21 and 11, all three going back to 22: the middle one.
  const Position dragons = PositionFromSfen("6+R+R+R/9/9/9/9/9/9/9/k8 b - 1");
  EXPECT_EQ(write(dragons, "2a2b", unique), Sjis("22龍引"));
  EXPECT_FALSE(unique);
  EXPECT_EQ(ResolveMove(dragons, Sjis("22龍引"), kNoSquare).status, ResolveStatus::kAmbiguous);
  EXPECT_EQ(write(dragons, "3a2b", unique), Sjis("22龍左"));
  EXPECT_TRUE(unique);
  // Two kings of the attacker on 21 and 11 going back to 22: 21 comes from
  // the destination's file, so neither 左 nor 引 names it; it stands farthest left.
  Position kings;
  kings.Put(MakeSquare(2, 1), MakeCell(kAttacker, kKing));
  kings.Put(MakeSquare(1, 1), MakeCell(kAttacker, kKing));
  EXPECT_EQ(write(kings, "2a2b", unique), Sjis("22玉左"));
  EXPECT_FALSE(unique);
  EXPECT_EQ(ResolveMove(kings, Sjis("22玉左"), kNoSquare).move, UsiMove(kings, "2a2b"));
  EXPECT_EQ(write(kings, "1a2b", unique), Sjis("22玉右"));
  EXPECT_TRUE(unique);
}

// Round trip: every legal move of these positions and of every position one
// move on, in both styles, reads back as itself; and each word of direction
// or 打 is needed: without it the text no longer names the move.
const char* const kRoundTripPositions[] = {
    // The perft positions.
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1",
    "4r3k/9/9/9/9/9/9/4G4/4K4 b - 1",
    "8k/9/9/5b3/9/9/2B6/9/K8 b - 1",
    "9/9/4S4/L7P/6N2/9/9/9/4k4 b - 1",
    "4K4/9/9/9/2n6/p7l/4s4/9/9 w - 1",
    "4k4/9/2p3+P2/9/9/9/4P4/9/9 b P 1",
    "6G1k/9/7S1/9/9/9/9/9/9 b P 1",
    "9/9/9/9/9/9/1s7/9/K1g6 w p 1",
    "8k/9/7S1/9/9/9/9/9/9 b P 1",
    "6G1k/7g1/9/5B1N1/9/9/9/9/9 b P 1",
    "4k4/9/9/9/8b/9/9/9/4R4 w g 1",
    "9/9/9/9/4k4/9/9/9/9 b RNL 1",
    "9/9/9/9/4K4/9/9/9/9 w rnl 1",
    "4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1",
    // Problems with many pieces of a kind round a few squares.
    "4k4/9/9/3GSG3/3S1S3/3GSG3/9/9/4K4 b GS 1",
    "4k4/9/9/3gsg3/3s1s3/3gsg3/9/9/4K4 b 2P 1",
    "k8/9/9/2+R3+R2/9/2+B3+B2/9/9/8K b G 1",
    "8K/9/9/2+r3+r2/9/2+b3+b2/9/9/k8 w s 1",
    "3gk4/9/2N1N1N2/9/2+S1G1+S2/9/2+P1+P1+N2/9/L3K3L b NLS 1",
    "k5S2/6GG1/5+P1+P1/6N1N/9/9/9/9/4K4 b GSN 1",
    // Those of the tables above with two words.
    "8k/9/9/3S5/9/3S1S3/9/9/9 b - 1",
    "8k/9/9/3S1S3/9/5S3/9/9/9 b - 1",
    "8k/9/9/9/3G1G3/3G5/9/9/9 b - 1",
    "4B4/9/9/5B3/8B/9/9/k8/9 b - 1",
    "9/9/9/5g3/3g1g3/9/9/9/8K w - 1",
    "6+R2/4+R4/9/9/9/9/9/9/k8 b - 1",
    "k8/5B3/9/9/8B/3B5/9/9/9 b - 1",
};

// The direction words and 打, as the writer may put them.
const char* const kWords[] = {"右", "左", "直", "上", "引", "寄", "打"};

// text without the two-byte word at offset, and without 成 or 不成 at its
// end: ResolveMove also picks among pieces by whether they can promote, which
// the direction words do not count on.
std::string Without(const std::string& text, std::size_t offset) {
  std::string shorter = text.substr(0, offset) + text.substr(offset + 2);
  for (const std::string& word : {Sjis("不成"), Sjis("成")}) {
    if (shorter.size() >= word.size() && shorter.ends_with(word)) {
      shorter.resize(shorter.size() - word.size());
      break;
    }
  }
  return shorter;
}

struct Tally {
  std::map<std::string, int> words;  // texts holding each word
  int twoWords = 0;                  // texts with 右 or 左 and 上, 引 or 寄
  int same = 0;                      // texts with 同
  int moves = 0;
  int droppedAmbiguous = 0;  // a direction word dropped: several pieces fit
  int droppedOther = 0;      // a direction word dropped: another piece fits alone
  int droppedDrop = 0;       // 打 dropped: the piece on the board goes there instead
  int droppedFarthest = 0;   // a vertical word dropped: ResolveMove's 右/左 still
                             // finds the piece, standing farthest that way
};

// The side of to's file from where a piece of the mover stands: 1 right, -1 left.
int SideOf(Side us, Square from, Square to) {
  const int d = FileOf(from) - FileOf(to);
  return d == 0 ? 0 : (d < 0) == (us == kAttacker) ? 1 : -1;
}

// Whether another piece of m's code could go to m's destination from the
// same side of its file.
bool AnotherFromTheSameSide(const Position& pos, const Move& m) {
  MoveList list;
  GenerateMoves(pos, list);
  const int side = SideOf(pos.ToMove(), m.from, m.to);
  for (const Move& o : list)
    if (!o.IsDrop() && o.from != m.from && o.to == m.to && o.piece == m.piece &&
        SideOf(pos.ToMove(), o.from, m.to) == side)
      return true;
  return false;
}

void RoundTrip(const Position& pos, const Move& m, Square previous, SquareStyle style, Tally& tally) {
  const std::string text = Written(pos, m, previous, style);
  const Resolution back = ResolveMove(pos, text, previous);
  ASSERT_EQ(back.status, ResolveStatus::kOk) << text;
  ASSERT_EQ(back.move, m) << text;
  EXPECT_EQ(back.implicit, Implicit::kNo) << text;
  // A KI2 reader takes the text as the same move.
  const Resolution ki2 = ResolveMove(pos, text, previous, Notation::kKi2);
  ASSERT_EQ(ki2.status, ResolveStatus::kOk) << text;
  ASSERT_EQ(ki2.move, m) << text;
  ++tally.moves;
  if (text.substr(0, 2) == Sjis("同")) ++tally.same;
  // Every character of the text is two bytes behind an ASCII square.
  const std::size_t start = style == kAscii && text.substr(0, 2) != Sjis("同") ? 2 : 0;
  int side = 0, vertical = 0;
  for (std::size_t at = start; at + 2 <= text.size(); at += 2) {
    const std::string unit = text.substr(at, 2);
    for (const char* word : kWords) {
      if (unit != Sjis(word)) continue;
      ++tally.words[word];
      const bool sideWord = unit == Sjis("右") || unit == Sjis("左");
      side += sideWord;
      vertical += unit == Sjis("上") || unit == Sjis("引") || unit == Sjis("寄");
      const std::string shorter = Without(text, at);
      const Resolution r = ResolveMove(pos, shorter, previous);
      const bool found =
          r.status == ResolveStatus::kOk && !m.IsDrop() == !r.move.IsDrop() && r.move.from == m.from;
      if (r.status == ResolveStatus::kAmbiguous) ++tally.droppedAmbiguous;
      if (r.status == ResolveStatus::kOk && !found)
        ++(unit == Sjis("打") ? tally.droppedDrop : tally.droppedOther);
      if (!found) continue;
      // Only a vertical word beside 右 or 左 may seem to be left over, where
      // ResolveMove takes the piece farthest that way: another piece comes
      // from the same side, so the text without it does not say which.
      EXPECT_TRUE(side > 0 && !sideWord && AnotherFromTheSameSide(pos, m)) << text << " as " << shorter;
      ++tally.droppedFarthest;
    }
  }
  if (side > 0 && vertical > 0) ++tally.twoWords;
}

TEST(WriteKi2Move, RoundTripThroughResolveMoveToDepthTwo) {
  Tally tally;
  for (const char* sfen : kRoundTripPositions) {
    SCOPED_TRACE(sfen);
    const Position root = PositionFromSfen(sfen);
    MoveList first;
    GenerateMoves(root, first);
    for (const Move& m : first) {
      for (const SquareStyle style : {kAscii, kStandard}) RoundTrip(root, m, kNoSquare, style, tally);
      Position next = root;
      next.Play(m);
      MoveList second;
      GenerateMoves(next, second);
      for (const Move& reply : second)
        for (const SquareStyle style : {kAscii, kStandard}) RoundTrip(next, reply, m.to, style, tally);
    }
  }
  // The positions hold every word, and 右/左 with a vertical word.
  for (const char* word : kWords) EXPECT_GT(tally.words[word], 0) << word;
  EXPECT_GT(tally.twoWords, 0);
  EXPECT_GT(tally.same, 0);
  // Each way a word can be needed occurs: without it several pieces fit,
  // another piece fits alone, or (打) the piece on the board goes there; and
  // the one word that may seem left over, the vertical word beside 右 or 左.
  EXPECT_GT(tally.droppedAmbiguous, 0);
  EXPECT_GT(tally.droppedOther, 0);
  EXPECT_GT(tally.droppedDrop, 0);
  EXPECT_GT(tally.droppedFarthest, 0);
  // Without a direction word the move still fits, and 打 is written only
  // where a piece on the board could go: no shorter text names no move, so
  // every word written falls in one of those four.
  int written = 0;
  for (const auto& [word, count] : tally.words) written += count;
  EXPECT_EQ(written, tally.droppedAmbiguous + tally.droppedOther + tally.droppedDrop + tally.droppedFarthest);
}

}  // namespace
}  // namespace ranzo::notation
