/*
 * Feeds fixed-width records to DecodeProblemRecord and checks both the Problem it fills and the
 * text it sends to the console. A fresh RecordBuilder gives a sound record with an empty board and
 * a move count of 1; a test changes just the bytes it is about, and Decode runs the result into a
 * new Problem. Bad input does not stop the decoding: the message is logged and later fields are
 * still read, which is why the main table compares console and fields together. The last tests
 * cover the date and completeness lookups that work on decoded values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "problem/problem.h"
#include "support/record_builder.h"

namespace ranzo {
namespace {

using test::RecordBuilder;
using test::Sjis;

struct Decoded {
  Problem problem;
  std::string console;
};

// Each call decodes into a new Problem with its own console, so cases cannot affect one another. A
// test for values carried over between records has to call DecodeProblemRecord itself.
Decoded Decode(const RecordBuilder& b, std::string_view name = "book", int number = 1) {
  Decoded d;
  StringConsole console;
  DecodeProblemRecord(b.Record(), name, number, d.problem, console);
  d.console = console.text;
  return d;
}

// Logged for a record whose move count was left alone, so it ends the expected console text of
// many cases.
const std::string kMoves1 = Sjis("手数：1\n");

// Bytes 10..101 of a record with an empty board, as the hand check echoes them.
std::string EmptyBoardText() {
  std::string s;
  for (int g = 0; g < 9; ++g) s += "         /";
  return s + "  ";
}

struct DecodeCase {
  const char* what;
  std::function<void(RecordBuilder&)> mutate;
  std::string console;
  // May be nullptr when the console text is all that matters; the loop tests for that before the
  // call.
  std::function<void(const Problem&)> check;
};

TEST(DecodeProblemRecord, RecordMutations) {
  const std::string mismatch = Sjis("持駒の枚数が一致しません。(");
  const std::string readError = Sjis("読取りエラー\a\n");
  // The defender's hand is not in the record but is what remains of the full set of 38 pieces,
  // kings left out, after the board and the attacker's hand are taken away. The hand field has six
  // single digits, rook first and lance last, then two digits for the pawns and two for the total.
  const DecodeCase cases[] = {
      {"sound empty record", [](RecordBuilder&) {}, kMoves1,
       [](const Problem& p) {
         EXPECT_EQ(p.hands[kAttacker][0], 0);
         EXPECT_EQ(p.hands[kDefender][kPawn], 18);
         EXPECT_EQ(p.hands[kDefender][kRook], 2);
         EXPECT_EQ(p.hands[kDefender][0], 38);
         EXPECT_EQ(p.moveCount, 1);
         EXPECT_EQ(p.classification, '0');
       }},
      {"hand 2 1 0 0 0 0 03 total 06", [](RecordBuilder& b) { b.Hand("2100000306"); }, kMoves1,
       [](const Problem& p) {
         // The digits 2, 1 and 03 add up to the recorded 06, so no mismatch is logged. The
         // defender is left with 2 - 2 = 0 rooks and 18 - 3 = 15 pawns.
         EXPECT_EQ(p.hands[kAttacker][kRook], 2);
         EXPECT_EQ(p.hands[kAttacker][kBishop], 1);
         EXPECT_EQ(p.hands[kAttacker][kPawn], 3);
         EXPECT_EQ(p.hands[kAttacker][0], 6);
         EXPECT_EQ(p.hands[kDefender][kRook], 0);
         EXPECT_EQ(p.hands[kDefender][kPawn], 15);
       }},
      {"hand total 07 differs", [](RecordBuilder& b) { b.Hand("2100000307"); },
       mismatch + "6, 7)\a\nbuf=2100000307" + EmptyBoardText() + kMoves1, nullptr},
      {"space as lance count", [](RecordBuilder& b) { b.Hand("00000 0000"); },
       mismatch + "-16, 0)\a\nbuf=00000 0000" + EmptyBoardText() + kMoves1,
       [](const Problem& p) {
         // A digit is its byte less '0' with no range check, so a space counts as 32 - 48 = -16.
         // The defender's lances follow from it: 4 - (-16) = 20.
         EXPECT_EQ(p.hands[kAttacker][kLance], -16);
         EXPECT_EQ(p.hands[kAttacker][0], -16);
         EXPECT_EQ(p.hands[kDefender][kLance], 20);
       }},
      {"Q, q, k, K, 0x82, N, n on the board",
       [](RecordBuilder& b) {
         b.Square(5, 1, 'Q').Square(5, 2, 'q').Square(5, 3, 'k').Square(5, 4, 'K');
         b.Square(5, 5, '\x82').Square(5, 6, 'N').Square(5, 7, 'n');
       },
       kMoves1,
       [](const Problem& p) {
         // Upper case is the defender's piece without the flag and lower case the attacker's with
         // 0x80. K and k name no piece: K leaves an empty square, k the bare flag.
         const int expect[] = {8, 0x88, 0x80, 0, 0, 9, 0x89};
         for (int r = 1; r <= 7; ++r) EXPECT_EQ(p.board[5][r], expect[r - 1]) << "rank " << r;
         EXPECT_EQ(p.hands[kDefender][kPawn], 16);  // both と count as pawns
       }},
      // Bytes 0x61 to 0x7F carry the attacker's flag, letters or not: { | } ~
      // and DEL name no piece and decode as the flag alone (| on a square is
      // no separator). 0x60, below the range, is an empty square.
      {"0x7B to 0x7F, and 0x60",
       [](RecordBuilder& b) {
         for (int r = 1; r <= 5; ++r) b.Square(6, r, static_cast<char>(0x7A + r));
         b.Square(6, 6, '`');
       },
       kMoves1,
       [](const Problem& p) {
         for (int r = 1; r <= 5; ++r) EXPECT_EQ(p.board[6][r], kAttackerFlag) << "rank " << r;
         EXPECT_EQ(p.board[6][6], 0);
         EXPECT_EQ(p.hands[kDefender][0], 38);  // no piece of the set is on the board
       }},
      {"every letter",
       [](RecordBuilder& b) {
         const char* letters = "jhgfdsaqnbvcxz";
         // The first nine letters fill file 1 and the other five ranks 1 to 5 of file 2; i = 9
         // lands on file 2, rank 1.
         for (int i = 0; i < 14; ++i) b.Square(1 + i / 9, 1 + i % 9, letters[i]);
       },
       kMoves1,
       [](const Problem& p) {
         // 13 is missing because no letter stands for it: c is 12 and x is already 14.
         const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15};
         for (int i = 0; i < 14; ++i) EXPECT_EQ(p.board[1 + i / 9][1 + i % 9], codes[i] | kAttackerFlag);
       }},
      {"vertical bar as separator", [](RecordBuilder& b) { b.Square(3, 1, 'j').Byte(10 + 20 + 9, '|'); },
       readError + kMoves1, [](const Problem& p) { EXPECT_EQ(p.board[3][1], 0x81); }},
      {"NUL at offset 50", [](RecordBuilder& b) { b.Square(4, 9, 'a').Square(5, 1, 'a').Byte(50, 0); },
       readError + readError + readError + readError + readError + kMoves1,
       [](const Problem& p) {
         // File 4, rank 9 is at offset 10 + 30 + 8 = 48, before the NUL, and is still read. Offset
         // 50 is file 5, rank 1. From there on the separators of files 5 to 9 are not found, which
         // gives the five read errors, yet the move count further on is read as usual.
         EXPECT_EQ(p.board[4][9], 0x87);
         EXPECT_EQ(p.board[5][1], 0);
         EXPECT_EQ(p.hands[kDefender][kRook], 1);
       }},
      {"NUL at offset 110", [](RecordBuilder& b) { b.Author("abcdefghijkl").Title("T").Byte(110, 0); },
       Sjis("***手数：") + std::string(3, '\0') + "\n" + Sjis("手数：0\n"),
       [](const Problem& p) {
         // Four letters survive before offset 110, so the author field starts at 106. The fields
         // behind the cut come out as zero bytes: the codes are 0, not '0', and the rejected move
         // count is echoed as three NULs.
         EXPECT_STREQ(p.author, "abcd");
         EXPECT_STREQ(p.title, "");
         EXPECT_STREQ(p.date, "");
         EXPECT_EQ(p.classification, 0);
         EXPECT_EQ(p.completeness, 0);
         EXPECT_EQ(p.moveCount, 0);
       }},
      {"move count 005", [](RecordBuilder& b) { b.MoveCount("005"); }, Sjis("手数：5\n"),
       [](const Problem& p) { EXPECT_EQ(p.moveCount, 5); }},
      {"move count 999", [](RecordBuilder& b) { b.MoveCount("999"); }, Sjis("手数：999\n"), nullptr},
      {"move count space 1 2", [](RecordBuilder& b) { b.MoveCount(" 12"); }, Sjis("***手数： 12\n手数：0\n"),
       [](const Problem& p) { EXPECT_EQ(p.moveCount, 0); }},
      {"three golds, one in hand",
       [](RecordBuilder& b) { b.Hand("0010000001").Square(1, 1, 'd').Square(2, 2, 'D'); }, kMoves1,
       [](const Problem& p) { EXPECT_EQ(p.hands[kDefender][kGold], 1); }},
      {"three rooks on the board",
       [](RecordBuilder& b) { b.Hand("1000000001").Square(1, 1, 'a').Square(2, 2, 'Z').Square(3, 3, 'a'); },
       kMoves1,
       [](const Problem& p) {
         // Promoted rooks count as rooks, so three on the board and one in hand leave 2 - 3 - 1 =
         // -2. The count is not held at zero, and the total follows it: 38 - 4 = 34.
         EXPECT_EQ(p.hands[kDefender][kRook], -2);
         EXPECT_EQ(p.hands[kDefender][0], 34);
       }},
      {"kings change no count", [](RecordBuilder& b) { b.Square(5, 1, 'Q').Square(5, 9, 'q'); }, kMoves1,
       [](const Problem& p) { EXPECT_EQ(p.hands[kDefender][0], 38); }},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuilder b;
    c.mutate(b);
    const Decoded d = Decode(b);
    EXPECT_EQ(d.console, c.console);
    if (c.check) c.check(d.problem);
  }
}

TEST(DecodeProblemRecord, TextFieldSpaceRules) {
  struct TextCase {
    const char* value;
    const char* magazineOrRemarks;
    const char* pageOrSource;
    const char* authorOrTitle;
  };
  // Three rules for the same input. Magazine and remarks lose trailing spaces and become empty
  // when the first byte is a space; page and source lose only trailing spaces; author and title
  // lose nothing. " a " thus gives "", " a" and " a " with its padding.
  const TextCase cases[] = {
      {" text", "", " text", " text"}, {"text  ", "text", "text", "text  "}, {"   ", "", "", "   "},
      {" a ", "", " a", " a "},        {"a b", "a b", "a b", "a b"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.value);
    RecordBuilder b;
    b.Magazine(c.value).Remarks(c.value).Page(c.value).Source(c.value).Author(c.value).Title(c.value);
    const Problem p = Decode(b).problem;
    EXPECT_STREQ(p.magazine, c.magazineOrRemarks);
    EXPECT_STREQ(p.remarks, c.magazineOrRemarks);
    EXPECT_STREQ(p.page, c.pageOrSource);
    EXPECT_STREQ(p.source, c.pageOrSource);
    // Author and title keep every byte of their width, padding included.
    EXPECT_EQ(std::string(p.author),
              std::string(c.authorOrTitle) + std::string(12 - std::strlen(c.value), ' '));
    EXPECT_EQ(std::string(p.title),
              std::string(c.authorOrTitle) + std::string(10 - std::strlen(c.value), ' '));
  }
  // Full-width spaces and tabs are no spaces to trim.
  RecordBuilder b;
  // The full-width space is the byte pair 0x81 0x40, neither of which is 0x20, so trimming removes
  // the padding behind it and stops there.
  b.Source("a\t\x81\x40");
  EXPECT_STREQ(Decode(b).problem.source, "a\t\x81\x40");
}

TEST(DecodeProblemRecord, NumberText) {
  RecordBuilder b;
  // The number is padded with zeros to four digits, but a longer one is printed whole.
  EXPECT_EQ(Decode(b, "book", 12).problem.numberText, "book 0012");
  EXPECT_EQ(Decode(b, "book", 12345).problem.numberText, "book 12345");
  const std::string longName(400, 'n');  // accepted whole, never cut
  EXPECT_EQ(Decode(b, longName, 1).problem.numberText, longName + " 0001");
}

TEST(DecodeProblemRecord, NothingCarriesOverFromTheLastRecord) {
  StringConsole console;
  Problem p;
  RecordBuilder full;
  // Sets fields all over the record so that a value left behind would show. Its hand adds up to 6
  // + 11 = 17 against a recorded 11, so a mismatch is logged as well; this test does not look at
  // the console.
  full.Hand("1111111111").Square(1, 1, 'q').Author("A").Magazine("M").Page("1").Date("199001");
  full.Remarks("R").Title("T").Source("S").MoveCount("003");
  DecodeProblemRecord(full.Record(), "x", 1, p, console);
  DecodeProblemRecord(RecordBuilder().Record(), "x", 2, p, console);
  // The same blank record decoded into a new Problem is the yardstick for the reused one.
  Decoded fresh = Decode(RecordBuilder(), "x", 2);
  EXPECT_EQ(p.board, fresh.problem.board);
  EXPECT_EQ(p.hands[0], fresh.problem.hands[0]);
  EXPECT_EQ(p.hands[1], fresh.problem.hands[1]);
  EXPECT_STREQ(p.magazine, "");
  EXPECT_STREQ(p.source, "");
  EXPECT_EQ(p.moveCount, 1);
}

// The date field as the problem files print it: 1YYYMM is a year and a month,
// anything else is printed as it stands.
TEST(DecodedDate, YearAndMonthOnlyForOneYYYMM) {
  struct Case {
    const char* field;
    std::optional<YearMonth> expected;
  };
  const Case kCases[] = {
      {"195806", YearMonth{1958, 6}},
      {"100012", YearMonth{1000, 12}},
      {"199901", YearMonth{1999, 1}},
      {"200208", std::nullopt},
      {"", std::nullopt},
      {"958061", std::nullopt},
  };
  for (const Case& c : kCases) {
    const std::optional<YearMonth> got = DecodedDate(Decode(RecordBuilder().Date(c.field)).problem);
    // Must be an ASSERT, as the lines below read through both optionals and rely on the two
    // agreeing.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.field;
    if (!got) continue;
    EXPECT_EQ(got->year, c.expected->year) << c.field;
    EXPECT_EQ(got->month, c.expected->month) << c.field;
  }
}

TEST(CompletenessName, TheSixCodesAndNothingElse) {
  // The names are given as raw Shift_JIS bytes and so do not depend on the Sjis helper. '/' and
  // '6' are the neighbours of the range '0' to '5', and NUL is the code that a record cut short
  // decodes to.
  const std::pair<char, std::string_view> kCases[] = {
      {'0', "\x8A\xAE\x91\x53"},                                  // 完全
      {'1', "\x97\x5D\x91\x81\x8B\x6C"},                          // 余早詰
      {'2', "\x95\x73\x8B\x6C"},                                  // 不詰
      {'3', "\x95\x73\x8B\x6C\x82\xC6\x97\x5D\x91\x81\x8B\x6C"},  // 不詰と余早詰
      {'4', "\x95\xCF\x89\xBB\x92\xB7"},                          // 変化長
      {'5', "\x8B\xEE\x97\x5D\x82\xE8"},                          // 駒余り
      {'6', ""},
      {'/', ""},
      {'\0', ""},
      {' ', ""},
  };
  // Printed as a number, because codes such as NUL or a space would not be readable in a failure
  // message.
  for (const auto& [code, name] : kCases) EXPECT_EQ(CompletenessName(code), name) << static_cast<int>(code);
}

}  // namespace
}  // namespace ranzo
