#include "notation/notation.h"

#include <gtest/gtest.h>

#include <string>

#include "shogi/sfen.h"
#include "support/record_builder.h"

namespace ranzo::notation {

using namespace shogi;  // the squares, pieces and moves of the rules engine
namespace {

using test::PositionFromSfen;
using test::Sjis;
using test::UsiMove;
using test::UsiSquare;

constexpr auto kOk = ResolveStatus::kOk;
constexpr auto kBadSquare = ResolveStatus::kBadSquare;
constexpr auto kNoPreviousMove = ResolveStatus::kNoPreviousMove;
constexpr auto kUnknownPiece = ResolveStatus::kUnknownPiece;
constexpr auto kUnknownWord = ResolveStatus::kUnknownWord;
constexpr auto kConflicting = ResolveStatus::kConflictingWords;
constexpr auto kNoMove = ResolveStatus::kNoMove;
constexpr auto kAmbiguous = ResolveStatus::kAmbiguous;
constexpr auto kNo = Implicit::kNo;
constexpr auto kChoice = Implicit::kChoice;
constexpr auto kForced = Implicit::kForced;

struct Case {
  const char* sfen;
  const char* previous;  // USI square, for 同
  const char* text;      // UTF-8
  ResolveStatus status;
  const char* move;  // USI, when kOk
  Implicit implicit;
};

void Check(const Case& c, Notation notation = Notation::kNArch) {
  SCOPED_TRACE(testing::Message() << c.sfen << " " << c.text);
  const Position pos = PositionFromSfen(c.sfen);
  const Resolution r = ResolveMove(pos, Sjis(c.text), UsiSquare(c.previous), notation);
  EXPECT_EQ(r.status, c.status);
  if (c.status == kOk) {
    EXPECT_EQ(r.move, UsiMove(pos, c.move));
    EXPECT_EQ(r.implicit, c.implicit);
  }
}

// 2i rook, a rook in hand: the board move unless 打 or 合 says otherwise.
constexpr const char* kRooks = "4k4/9/9/9/9/9/9/9/7R1 b R 1";
// A defender's king in check from 1i, a pawn and a silver in hand, a silver on 2b.
constexpr const char* kInterpose = "8k/7s1/9/9/9/9/9/9/8R w ps 1";

const Case kDrops[] = {
    {kRooks, "", "24飛", kOk, "2i2d", kNo},
    {kRooks, "", "24飛打", kOk, "R*2d", kNo},
    {kRooks, "", "24飛合", kOk, "R*2d", kNo},
    {kRooks, "", "24飛上", kOk, "2i2d", kNo},
    {kRooks, "", "24飛打上", kNoMove, "", kNo},
    {kRooks, "", "25角", kNoMove, "", kNo},
    {"4k4/9/9/9/9/9/9/9/9 b R 1", "", "24飛", kOk, "R*2d", kNo},
    {"4k4/9/9/9/9/9/9/9/9 b R 1", "", "51飛", kNoMove, "", kNo},
    // The defender's drops, written 合 as the old notation does.
    {kInterpose, "", "12歩合", kOk, "P*1b", kNo},
    {kInterpose, "", "18歩打", kOk, "P*1h", kNo},
    {kInterpose, "", "12歩", kOk, "P*1b", kNo},
    {kInterpose, "", "23歩合", kNoMove, "", kNo},  // leaves the check
    {kInterpose, "", "12歩右", kNoMove, "", kNo},
    {kInterpose, "", "12銀", kOk, "S*1b", kNo},  // the board silver cannot go there
    {"8k/7s1/9/9/9/9/9/9/9 w s 1", "", "23銀", kOk, "2b2c", kNo},
    {"8k/7s1/9/9/9/9/9/9/9 w s 1", "", "23銀合", kOk, "S*2c", kNo},
    {"8k/7s1/9/9/9/9/9/9/9 w s 1", "", "55銀", kOk, "S*5e", kNo},
};

const Case kPromotions[] = {
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "", "23銀", kOk, "2d2c", kChoice},
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "", "23銀成", kOk, "2d2c+", kNo},
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "", "23銀生", kOk, "2d2c", kNo},
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "", "23銀不成", kOk, "2d2c", kNo},
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "", "23銀不成上", kOk, "2d2c", kNo},
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "", "23銀上不成", kOk, "2d2c", kNo},
    {"4k4/8P/9/9/9/9/9/9/9 b - 1", "", "11歩", kOk, "1b1a+", kForced},
    {"4k4/8P/9/9/9/9/9/9/9 b - 1", "", "11歩成", kOk, "1b1a+", kNo},
    {"4k4/8P/9/9/9/9/9/9/9 b - 1", "", "11歩不成", kNoMove, "", kNo},
    {"4k4/8P/9/9/9/9/9/9/9 b - 1", "", "11歩生", kNoMove, "", kNo},
    {"4k4/9/9/9/4G4/9/9/9/9 b - 1", "", "54金", kOk, "5e5d", kNo},
    {"4k4/9/9/9/4G4/9/9/9/9 b - 1", "", "54金成", kNoMove, "", kNo},
    {kRooks, "", "24飛成", kNoMove, "", kNo},
    {kRooks, "", "23飛", kOk, "2i2c", kChoice},
    {kRooks, "", "23飛成", kOk, "2i2c+", kNo},
    {"9/9/9/9/9/4s4/9/9/9 w - 1", "", "57銀", kOk, "5f5g", kChoice},
    {"9/9/9/9/9/4s4/9/9/9 w - 1", "", "57銀成", kOk, "5f5g+", kNo},
};

// Where the text says nothing: the attacker's 同 by 飛 角 歩 on ranks 1 to 3,
// or by 香 on rank 2, promotes; everything else stays as it is.
const Case kRecaptures[] = {
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2c", "同飛", kOk, "2i2c+", kChoice},
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2c", "同　飛", kOk, "2i2c+", kChoice},
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2c", "同飛成", kOk, "2i2c+", kNo},
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2c", "同飛生", kOk, "2i2c", kNo},
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2c", "同飛不成", kOk, "2i2c", kNo},
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "", "23飛", kOk, "2i2c", kChoice},
    {"4k4/7p1/9/9/9/9/9/9/B8 b - 1", "2b", "同角", kOk, "9i2b+", kChoice},
    {"4k4/9/7p1/7P1/9/9/9/9/9 b - 1", "2c", "同歩", kOk, "2d2c+", kChoice},
    {"4k4/7p1/9/9/9/9/9/9/7L1 b - 1", "2b", "同香", kOk, "2i2b+", kChoice},
    {"4k4/9/7p1/9/9/9/9/9/7L1 b - 1", "2c", "同香", kOk, "2i2c", kChoice},
    {"4k2p1/9/9/9/9/9/9/9/7L1 b - 1", "2a", "同香", kOk, "2i2a+", kForced},
    {"4k4/7p1/7S1/9/9/9/9/9/9 b - 1", "2b", "同銀", kOk, "2c2b", kChoice},
    {"4k4/9/7R1/7p1/9/9/9/9/9 b - 1", "2d", "同飛", kOk, "2c2d", kChoice},  // rank 4
    {"9/9/9/9/9/9/7P1/9/7r1 w - 1", "2g", "同飛", kOk, "2i2g", kChoice},    // the defender's
    {"9/9/7P1/9/9/9/7r1/9/9 w - 1", "2c", "同飛", kOk, "2g2c", kChoice},    // even on rank 3
    // Two bishops: the direction word stands where it belongs, before 成.
    {"4k3B/7p1/9/5B3/9/9/9/9/9 b - 1", "2b", "同角上成", kOk, "4d2b+", kNo},
    {"4k3B/7p1/9/5B3/9/9/9/9/9 b - 1", "2b", "同角引成", kOk, "1a2b+", kNo},
    {"4k3B/7p1/9/5B3/9/9/9/9/9 b - 1", "2b", "同角上", kOk, "4d2b+", kChoice},
    {"4k3B/7p1/9/5B3/9/9/9/9/9 b - 1", "2b", "同角右", kOk, "1a2b+", kChoice},
    {"4k3B/7p1/9/5B3/9/9/9/9/9 b - 1", "2b", "同角左生", kOk, "4d2b", kNo},
    {"4k3B/7p1/9/5B3/9/9/9/9/9 b - 1", "2b", "同角", kAmbiguous, "", kNo},
};

constexpr const char* kGolds = "4k4/9/6GGG/9/9/9/9/9/9 b - 1";          // 3c 2c 1c
constexpr const char* kGoldsRound = "4k2G1/6G2/7G1/9/9/9/9/9/9 b - 1";  // 2a 3b 2c
constexpr const char* kSilvers = "4k1S2/9/6S1S/9/9/9/9/9/9 b - 1";      // 3a 3c 1c
constexpr const char* kSilversRound = "4k3S/9/6SS1/9/9/9/9/9/9 b - 1";  // 1a 3c 2c
constexpr const char* kDefenderGolds = "9/9/9/9/9/9/ggg6/9/1g7 w - 1";  // 9g 8g 7g 8i

const Case kDirections[] = {
    {kGolds, "", "22金左", kOk, "3c2b", kNo},
    {kGolds, "", "22金直", kOk, "2c2b", kNo},
    {kGolds, "", "22金右", kOk, "1c2b", kNo},
    {kGolds, "", "22金", kAmbiguous, "", kNo},
    {kGolds, "", "22金上", kAmbiguous, "", kNo},
    {kGolds, "", "22金引", kNoMove, "", kNo},
    {kGoldsRound, "", "22金引", kOk, "2a2b", kNo},
    {kGoldsRound, "", "22金下", kOk, "2a2b", kNo},
    {kGoldsRound, "", "22金寄", kOk, "3b2b", kNo},
    {kGoldsRound, "", "22金上", kOk, "2c2b", kNo},
    {kGoldsRound, "", "22金直", kOk, "2c2b", kNo},
    {kGoldsRound, "", "22金右", kAmbiguous, "", kNo},  // 2a and 2c
    {kGoldsRound, "", "22金左", kOk, "3b2b", kNo},
    // 右 and 左 pick among the pieces the other words leave.
    {kSilvers, "", "22銀引", kOk, "3a2b", kChoice},
    {kSilvers, "", "22銀下", kOk, "3a2b", kChoice},
    {kSilvers, "", "22銀左上", kOk, "3c2b", kChoice},
    {kSilvers, "", "22銀上左", kOk, "3c2b", kChoice},
    {kSilvers, "", "22銀右", kOk, "1c2b", kChoice},
    {kSilvers, "", "22銀右行", kOk, "1c2b", kChoice},
    {kSilvers, "", "22銀左", kAmbiguous, "", kNo},
    {kSilvers, "", "22銀上", kAmbiguous, "", kNo},
    {kSilvers, "", "22銀左上成", kOk, "3c2b+", kNo},
    {kSilvers, "", "22銀生左上", kOk, "3c2b", kNo},
    {kSilvers, "", "22銀直", kNoMove, "", kNo},
    // 右 among the two moving up, though the one moving back stands farther right.
    {kSilversRound, "", "22銀右上", kOk, "2c2b", kChoice},
    {kSilversRound, "", "22銀直", kOk, "2c2b", kChoice},
    {kSilversRound, "", "22銀右", kOk, "1a2b", kChoice},
    {kSilversRound, "", "22銀左", kOk, "3c2b", kChoice},
    // The defender sees the board turned round: its right is towards file 9.
    {kDefenderGolds, "", "88金右", kOk, "9g8h", kNo},
    {kDefenderGolds, "", "88金左", kOk, "7g8h", kNo},
    {kDefenderGolds, "", "88金直", kOk, "8g8h", kNo},
    {kDefenderGolds, "", "88金引", kOk, "8i8h", kNo},
    {kDefenderGolds, "", "88金上", kAmbiguous, "", kNo},
    {"2k6/9/9/9/4+R3+R/9/9/9/9 b - 1", "", "35龍左", kOk, "5e3e", kNo},
    {"2k6/9/9/9/4+R3+R/9/9/9/9 b - 1", "", "35竜右", kOk, "1e3e", kNo},
    {"2k6/9/9/9/4+R3+R/9/9/9/9 b - 1", "", "35龍寄", kAmbiguous, "", kNo},
    {"4k4/9/7+B1/5+B3/9/9/9/9/9 b - 1", "", "22馬右", kOk, "2c2b", kNo},
    {"4k4/9/7+B1/5+B3/9/9/9/9/9 b - 1", "", "22馬左", kOk, "4d2b", kNo},
    {"4k4/9/7+B1/5+B3/9/9/9/9/9 b - 1", "", "22馬直", kOk, "2c2b", kNo},
    {"4k4/9/7+B1/5+B3/9/9/9/9/9 b - 1", "", "22馬", kAmbiguous, "", kNo},
    {"4k4/9/9/9/9/9/5N1N1/9/9 b - 1", "", "35桂右", kOk, "2g3e", kNo},
    {"4k4/9/9/9/9/9/5N1N1/9/9 b - 1", "", "35桂左", kOk, "4g3e", kNo},
    {"4k4/9/9/9/9/9/5N1N1/9/9 b - 1", "", "35桂上", kAmbiguous, "", kNo},
    {"4k4/9/9/9/9/9/5N3/9/9 b - 1", "", "35桂上", kOk, "4g3e", kNo},
    {"4k4/9/9/9/9/9/5N3/9/9 b - 1", "", "35桂行", kOk, "4g3e", kNo},
    {"4k4/9/9/9/9/9/5N3/9/9 b - 1", "", "35桂引", kNoMove, "", kNo},
    {"4k4/9/9/9/9/9/5N3/9/9 b - 1", "", "35桂寄", kNoMove, "", kNo},
};

// Promoted pieces by every name, and 成桂 with its direction word.
constexpr const char* kPromoted = "4k4/9/6+L+S+P/9/9/9/9/9/9 b - 1";  // 杏 3c, 全 2c, と 1c

const Case kNames[] = {
    {kPromoted, "", "42成香", kOk, "3c4b", kNo},
    {kPromoted, "", "42杏", kOk, "3c4b", kNo},
    {kPromoted, "", "42全", kNoMove, "", kNo},
    {kPromoted, "", "22成銀", kOk, "2c2b", kNo},
    {kPromoted, "", "22全", kOk, "2c2b", kNo},
    {kPromoted, "", "22と", kOk, "1c2b", kNo},
    {kPromoted, "", "22成香", kOk, "3c2b", kNo},
    {kPromoted, "", "22成桂", kNoMove, "", kNo},
    {kPromoted, "", "12と", kOk, "1c1b", kNo},
    {"4k4/6+N2/7+N1/9/9/9/9/9/9 b - 1", "", "22成桂上", kOk, "2c2b", kNo},
    {"4k4/6+N2/7+N1/9/9/9/9/9/9 b - 1", "", "22成桂寄", kOk, "3b2b", kNo},
    {"4k4/6+N2/7+N1/9/9/9/9/9/9 b - 1", "", "22圭上", kOk, "2c2b", kNo},
    {"4k4/6+N2/7+N1/9/9/9/9/9/9 b - 1", "", "22成桂", kAmbiguous, "", kNo},
    {"4k4/6+N2/7+N1/9/9/9/9/9/9 b - 1", "", "22桂", kNoMove, "", kNo},
    {"9/9/9/9/9/9/9/9/4K4 b - 1", "", "58玉", kOk, "5i5h", kNo},
    {"9/9/9/9/9/9/9/9/4K4 b - 1", "", "58王", kOk, "5i5h", kNo},
};

const Case kErrors[] = {
    {kRooks, "", "", kBadSquare, "", kNo},           {kRooks, "", "2", kBadSquare, "", kNo},
    {kRooks, "", "2飛", kBadSquare, "", kNo},        {kRooks, "", "04飛", kBadSquare, "", kNo},
    {kRooks, "", "20飛", kBadSquare, "", kNo},       {kRooks, "", "飛", kBadSquare, "", kNo},
    {kRooks, "", "同飛", kNoPreviousMove, "", kNo},  {kRooks, "", "24", kUnknownPiece, "", kNo},
    {kRooks, "", "24成", kUnknownPiece, "", kNo},    {kRooks, "", "24車", kUnknownPiece, "", kNo},
    {kRooks, "", "24飛x", kUnknownWord, "", kNo},    {kRooks, "", "24飛成る", kUnknownWord, "", kNo},
    {kRooks, "", "24飛/", kUnknownWord, "", kNo},    {kRooks, "", "24飛同", kUnknownWord, "", kNo},
    {kRooks, "", "24飛打合", kConflicting, "", kNo}, {kRooks, "", "24飛上上", kConflicting, "", kNo},
    {kRooks, "", "24飛上行", kConflicting, "", kNo}, {kRooks, "", "24飛上寄", kConflicting, "", kNo},
    {kRooks, "", "24飛右左", kConflicting, "", kNo}, {kRooks, "", "24飛右直", kConflicting, "", kNo},
    {kRooks, "", "24飛成生", kConflicting, "", kNo}, {kRooks, "", "24飛不成成", kConflicting, "", kNo},
    {kRooks, "", "24角", kNoMove, "", kNo},          {kRooks, "", "24龍", kNoMove, "", kNo},
    {kRooks, "", "52玉", kNoMove, "", kNo},  // the defender's king: not the mover's
};

// The standard square: a full-width file digit and a kanji rank.
const Case kStandardSquares[] = {
    {kRooks, "", "２四飛", kOk, "2i2d", kNo},
    {kRooks, "", "２四飛打", kOk, "R*2d", kNo},
    {kRooks, "", "２三飛成", kOk, "2i2c+", kNo},
    {"4k3B/7p1/9/5B3/9/9/9/9/9 b - 1", "", "２二角上成", kOk, "4d2b+", kNo},
    {"9/9/9/9/9/9/9/9/4K4 b - 1", "", "５八玉", kOk, "5i5h", kNo},
    {"9/9/9/9/9/9/9/K8/9 b - 1", "", "９九玉", kOk, "9h9i", kNo},
    {"4k4/8P/9/9/9/9/9/9/9 b - 1", "", "１一歩成", kOk, "1b1a+", kNo},
    {kRooks, "", "２４飛", kBadSquare, "", kNo},
    {kRooks, "", "2四飛", kBadSquare, "", kNo},
    {kRooks, "", "二四飛", kBadSquare, "", kNo},
    {kRooks, "", "２十飛", kBadSquare, "", kNo},
    {kRooks, "", "０四飛", kBadSquare, "", kNo},
    {kRooks, "", "２", kBadSquare, "", kNo},
    {kRooks, "", "２四", kUnknownPiece, "", kNo},
};

TEST(ResolveMove, StandardSquares) {
  for (const Case& c : kStandardSquares) Check(c);
}

TEST(ResolveMove, DropsAndTheirWords) {
  for (const Case& c : kDrops) Check(c);
}

TEST(ResolveMove, PromotionWordsAndForcedPromotion) {
  for (const Case& c : kPromotions) Check(c);
}

TEST(ResolveMove, RecapturesFollowTheConvertersPromotionRule) {
  for (const Case& c : kRecaptures) Check(c);
}

TEST(ResolveMove, DirectionWordsChooseAmongPieces) {
  for (const Case& c : kDirections) Check(c);
}

TEST(ResolveMove, PieceNames) {
  for (const Case& c : kNames) Check(c);
}

TEST(ResolveMove, Errors) {
  for (const Case& c : kErrors) Check(c);
}

TEST(MoveTextLength, EndsAtTheNextMoveOrTheEnding) {
  const struct {
    const char* text;
    std::size_t length;  // in Shift_JIS bytes
  } cases[] = {
      {"24飛同玉", 4},
      {"同玉23金", 4},
      {"22銀生上21玉", 8},
      {"24飛", 4},
      {"24飛/", 4},
      {"24飛\r\n", 4},
      {"24飛まで3手詰", 4},
      {"24飛以下同様", 4},
      {"まで3手詰", 0},
      {"/", 0},
      {"", 0},
      {"\n", 0},
      {"以下逃れ", 0},
      {"2飛同玉", 3},
      {"24飛x同玉", 5},
      {"x24飛", 1},
      {"２四飛同玉", 6},
      {"同玉２三金", 4},
      {"２四飛２三金", 6},
      {"２四飛まで", 6},
      {"２四飛２", 8},
      {"２四飛二三", 10},
  };
  for (const auto& c : cases) EXPECT_EQ(MoveTextLength(Sjis(c.text)), c.length) << c.text;
  // A lone lead byte at the end is a character of one byte: the move text
  // holds it and ends at the end of the text, not beyond.
  for (const char* text : {"24飛\x82", "24\x82", "\x82"}) {
    const std::string bytes = Sjis(text);
    EXPECT_EQ(MoveTextLength(bytes), bytes.size()) << text;
  }
  EXPECT_EQ(MoveTextLength(Sjis("同玉\x82")), 5u);
}

// KI2 as today's readers take it: the words in one order, no 生 合 行 下, and
// no promotion without 成.
const Case kKi2[] = {
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "", "23銀", kOk, "2d2c", kNo},
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "", "23銀成", kOk, "2d2c+", kNo},
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "", "23銀不成", kOk, "2d2c", kNo},
    {"4k4/9/9/7S1/9/9/9/9/9 b - 1", "", "23銀生", kUnknownWord, "", kNo},
    {"4k4/8P/9/9/9/9/9/9/9 b - 1", "", "11歩", kNoMove, "", kNo},  // must promote
    {"4k4/8P/9/9/9/9/9/9/9 b - 1", "", "11歩成", kOk, "1b1a+", kNo},
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2c", "同飛", kOk, "2i2c", kNo},  // no rule of recaptures
    {"4k4/9/7p1/9/9/9/9/9/7R1 b - 1", "2c", "同　飛成", kOk, "2i2c+", kNo},
    {kRooks, "", "24飛打", kOk, "R*2d", kNo},
    {kRooks, "", "24飛合", kUnknownWord, "", kNo},
    {kRooks, "", "24飛", kOk, "2i2d", kNo},
    {kSilvers, "", "22銀左上", kOk, "3c2b", kNo},
    {kSilvers, "", "22銀左上成", kOk, "3c2b+", kNo},
    {kSilvers, "", "22銀左上不成", kOk, "3c2b", kNo},
    {kSilvers, "", "22銀上左", kUnknownWord, "", kNo},
    {kSilvers, "", "22銀左成上", kUnknownWord, "", kNo},
    {kSilvers, "", "22銀成左上", kUnknownWord, "", kNo},
    {kSilvers, "", "22銀不成右", kUnknownWord, "", kNo},
    {kSilvers, "", "22銀右行", kUnknownWord, "", kNo},
    {kSilvers, "", "22銀下", kUnknownWord, "", kNo},
    {kSilvers, "", "22銀引", kOk, "3a2b", kNo},
    {kSilvers, "", "22銀右右", kUnknownWord, "", kNo},
    {kGolds, "", "22金直", kOk, "2c2b", kNo},
    {kGolds, "", "22金", kAmbiguous, "", kNo},
    {"4k4/9/9/9/9/9/5N3/9/9 b - 1", "", "35桂", kOk, "4g3e", kNo},
    {"4k4/9/9/9/9/9/5N3/9/9 b - 1", "", "35桂行", kUnknownWord, "", kNo},
    {kPromoted, "", "22全", kOk, "2c2b", kNo},
    {kPromoted, "", "22成銀", kOk, "2c2b", kNo},
    {kRooks, "", "24飛23飛", kUnknownWord, "", kNo},  // two moves behind one mark
    // 右 is a piece from the right of the file, not the one farthest right.
    {"4k4/9/5SS2/9/9/9/9/9/9 b - 1", "", "32銀右", kNoMove, "", kNo},
    {"4k4/9/5SS2/9/9/9/9/9/9 b - 1", "", "32銀直", kOk, "3c3b", kNo},
    {"4k4/9/5SS2/9/9/9/9/9/9 b - 1", "", "32銀左", kOk, "4c3b", kNo},
    {kSilversRound, "", "22銀右", kOk, "1a2b", kNo},
    // A 龍 on the file is 右 beside one from the left, which is 左.
    {"9/9/6+R+R1/9/9/9/9/9/k8 b - 1", "", "22龍右", kOk, "2c2b", kNo},
    {"9/9/6+R+R1/9/9/9/9/9/k8 b - 1", "", "22龍左", kOk, "3c2b", kNo},
    // The gold on 58 is pinned by the rook on 51: readers count it all the same.
    {"k3r4/9/9/9/9/9/6G2/4G4/4K4 b - 1", "", "47金", kAmbiguous, "", kNo},
    {"k3r4/9/9/9/9/9/6G2/4G4/4K4 b - 1", "", "47金寄", kOk, "3g4g", kNo},
    {"k3r4/9/9/9/9/9/6G2/4G4/4K4 b - 1", "", "47金上", kNoMove, "", kNo},
};

// The old notation takes the same texts its own way.
const Case kNArchSides[] = {
    {"4k4/9/5SS2/9/9/9/9/9/9 b - 1", "", "32銀右", kOk, "3c3b", kChoice},
    {"k3r4/9/9/9/9/9/6G2/4G4/4K4 b - 1", "", "47金", kOk, "3g4g", kNo},
};

TEST(ResolveMove, Ki2Notation) {
  for (const Case& c : kKi2) Check(c, Notation::kKi2);
  for (const Case& c : kNArchSides) Check(c);
}

TEST(TextBeforeEnding, KeepsOtherSquaresAndStopsAtTheEnding) {
  const struct {
    const char* text;
    std::size_t length;  // in Shift_JIS bytes
  } cases[] = {
      {"24飛同玉", 8}, {"24飛\r", 4}, {"24飛まで3手詰", 4}, {"同飛成", 6},
      {"", 0},         {"24飛/", 4},  {"24飛以下", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(TextBeforeEnding(Sjis(c.text)), c.length) << c.text;
  // A lone lead byte at the end is a character of its own.
  EXPECT_EQ(TextBeforeEnding(Sjis("24飛") + "\x82"), 5u);
}

}  // namespace
}  // namespace ranzo::notation
