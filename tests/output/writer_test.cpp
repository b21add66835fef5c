/*
 * Checks the Shift_JIS text produced for a Problem byte for byte, from single hand lines and board
 * rows up to a whole file on disk. Many tests start from WorkedExample, change the fields they are
 * about, format the problem through Body and then search or compare the result. Expected texts are
 * written in UTF-8 and go through Sjis before the comparison. A body has LF line ends;
 * AppendFileText and FormatProblemFile give the CR LF form that belongs on the disk. A
 * StringConsole collects the message that goes with each write.
 */
#include "output/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/record_builder.h"

namespace ranzo {
namespace {

using test::Sjis;

// The width leaves out the terminator, so the field must have width + 1 bytes: 春の詰将棋 is 10 bytes
// in Shift_JIS and fills a title of width 10 exactly. A value that is too long fails the test but
// returns only from here; the field stays as it was and the caller goes on.
void SetText(char* field, std::size_t width, const std::string& bytes) {
  ASSERT_LE(bytes.size(), width);
  std::memset(field, 0, width + 1);
  std::copy(bytes.begin(), bytes.end(), field);  // NUL-terminated by the memset
}

// The problem of the writer's worked example, set field by field.
Problem WorkedExample() {
  Problem p;
  p.numberText = "sample 0001";
  SetText(p.title, 10, Sjis("春の詰将棋"));
  SetText(p.author, 12, Sjis("作者不詳    "));
  SetText(p.magazine, 20, Sjis("架空詰棋誌"));
  SetText(p.page, 6, "12");
  SetText(p.date, 6, "199004");
  SetText(p.source, 16, Sjis("作品集"));
  p.moveCount = 1;
  p.completeness = '0';
  p.classification = '0';
  // The indices are file, then rank, and a piece without kAttackerFlag is the defender's. So
  // board[2][3] below is the attacker's pawn on file 2, rank 3.
  p.board[1][1] = kLance;
  p.board[2][1] = kKing;
  p.board[3][1] = kKnight;
  p.board[2][3] = kPawn | kAttackerFlag;
  // Element 0 is the total and elements 1 to 7 run from pawn to rook, so this is one piece in all,
  // a gold at index 5.
  p.hands[kAttacker] = {1, 0, 0, 0, 0, 1, 0, 0, 0};
  p.hands[kDefender] = {35, 17, 3, 3, 4, 3, 2, 2, 0};
  return p;
}

// UTF-8 lines as the example shows them, to Shift_JIS with CR LF line ends.
std::string FileBytes(const std::string& utf8) {
  // The carriage returns go in after the conversion. Looking for '\n' byte by byte works there
  // because no two-byte Shift_JIS character contains 0x0A.
  std::string out;
  for (char c : Sjis(utf8)) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Body(const Problem& p) {
  std::string body;
  FormatProblemBody(p, body);
  return body;
}

// Page "12" is joined to the magazine as " P12" and date 199004 becomes 1990年4月. Classification
// '0' and the remarks that were not set leave no line. After the attacker's hand the header lines
// return with a leading *, now with the author first and the move count as *1手詰.
const char kWorkedExampleFile[] =
    "作品番号：sample 0001\n"
    "作品名：春の詰将棋\n"
    "作者：作者不詳    \n"
    "発表誌：架空詰棋誌 P12\n"
    "発表年月：1990年4月\n"
    "出典：作品集\n"
    "手数：1\n"
    "完全性：完全\n"
    "後手の持駒：飛二　角二　金三　銀四　桂三　香三　歩十七　\n"
    "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
    "+---------------------------+\n"
    "| ・ ・ ・ ・ ・ ・v桂v玉v香|一\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
    "| ・ ・ ・ ・ ・ ・ ・ 歩 ・|三\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|九\n"
    "+---------------------------+\n"
    "先手の持駒：金　\n"
    "*作者：作者不詳    \n"
    "*1手詰\n"
    "*作品名：春の詰将棋\n"
    "*発表誌：架空詰棋誌 P12\n"
    "*発表年月：1990年4月\n"
    "*出典：作品集\n"
    "*完全性：完全\n";

class WriterFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so the tests of this fixture do not meet each other's
    // files in one run.
    dir_ = std::filesystem::temp_directory_path() /
           ("ranzo_writer_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left. UncreatableFileIsReported, for
    // one, needs its subdirectory to be absent.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Binary mode keeps the CR LF pairs visible on Windows, where text mode would fold them to LF. A
  // file that cannot be opened reads as an empty string, so it shows up as a failed comparison.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
};

TEST_F(WriterFileTest, WorkedExampleByteForByte) {
  const std::string path = (dir_ / "sample0001.KI2").string();
  // The temporary stream is closed at the end of this statement, so the old text is on the disk
  // before the write. A writer that appended to it would fail the comparison below.
  std::ofstream(path) << "an older file of the same name, longer than nothing at all";
  StringConsole console;
  std::string bytes;
  AppendFileText(bytes, Body(WorkedExample()));
  EXPECT_EQ(WriteProblemFile(path, bytes, console), 0);
  EXPECT_EQ(Read(path), FileBytes(kWorkedExampleFile));
  EXPECT_EQ(console.text, path + Sjis("を出力しました。\n"));
}

TEST_F(WriterFileTest, UncreatableFileIsReported) {
  // No step creates the "missing" directory, so the file cannot be opened. The call must return -1
  // and name the path on the console.
  const std::string path = (dir_ / "missing" / "x0001.BOD").string();
  StringConsole console;
  EXPECT_EQ(WriteProblemFile(path, Body(WorkedExample()), console), -1);
  EXPECT_EQ(console.text, path + Sjis("が書けません。\a\n"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The body built for the disk in one pass is the LF body with every line
// feed turned to CR LF, line feeds inside field texts included.
TEST(FileText, ProblemFileIsTheBodyWithCrLf) {
  Problem withLineFeeds = WorkedExample();
  SetText(withLineFeeds.author, 12, "a\nb\r\n");
  // The first byte is not 1, so the date is printed as it stands and not as year and month; that
  // is how its line feed gets into the output.
  SetText(withLineFeeds.date, 6, "2\n0");
  withLineFeeds.numberText = "x\ny 0001";
  for (const Problem& p : {WorkedExample(), withLineFeeds}) {
    std::string expected;
    AppendFileText(expected, Body(p));
    std::string file;
    FormatProblemFile(p, file);
    EXPECT_EQ(file, expected);
  }
}

TEST(FileText, EveryLineFeedBecomesCrLf) {
  std::string out = "x";
  // A CR already in the text is kept and the LF after it still gets its own, so "\r\n" becomes
  // "\r\r\n". The "x" shows that the function appends to what is there.
  AppendFileText(out, "a\nb\r\n\n");
  AppendFileText(out, "c");
  EXPECT_EQ(out, "xa\r\nb\r\r\n\r\nc");
}

// Counts matches that do not overlap. The text must not be empty: the position would then never
// advance and the loop would not end.
int Count(const std::string& body, const std::string& text) {
  int n = 0;
  for (std::size_t at = 0; (at = body.find(text, at)) != std::string::npos; at += text.size()) ++n;
  return n;
}

TEST(WriteProblemBody, OptionalLines) {
  struct LineCase {
    const char* what;
    void (*set)(Problem&);
    const char* header;   // the header line that must appear, or a label that must not ("!label")
    const char* trailer;  // the same for the trailer block
  };
  // The date cases show that a leading 1 alone selects the year and month form, with no check of
  // the other bytes. "1ab  " gives digit values 1, 49, 50, -16, -16 and, for the NUL, -48: the
  // year is 1000 + 4900 + 500 - 16 = 6384 and the month -160 - 48 = -208. A leading space drops
  // the title or the date, but an empty title keeps its label, and the author's line stays even
  // when it is all spaces.
  const LineCase cases[] = {
      {"move count 0", [](Problem& p) { p.moveCount = 0; }, "手数：0\n", "!*0手詰"},
      {"move count 1", [](Problem& p) { p.moveCount = 1; }, "手数：1\n", "*1手詰\n"},
      {"title of spaces", [](Problem& p) { SetText(p.title, 10, "          "); }, "!作品名", "!*作品名"},
      {"title starting with a space", [](Problem& p) { SetText(p.title, 10, " x"); }, "!作品名", "!*作品名"},
      {"empty title", [](Problem& p) { SetText(p.title, 10, ""); }, "作品名：\n", "*作品名：\n"},
      {"author of spaces", [](Problem& p) { SetText(p.author, 12, "            "); }, "作者：            \n",
       "*作者：            \n"},
      {"page without magazine", [](Problem& p) { SetText(p.magazine, 20, ""); }, "!発表誌", "!*発表誌"},
      {"magazine without page", [](Problem& p) { SetText(p.page, 6, ""); }, "発表誌：架空詰棋誌\n",
       "*発表誌：架空詰棋誌\n"},
      {"date 199912", [](Problem& p) { SetText(p.date, 6, "199912"); }, "発表年月：1999年12月\n",
       "*発表年月：1999年12月\n"},
      {"date 100001", [](Problem& p) { SetText(p.date, 6, "100001"); }, "発表年月：1000年1月\n",
       "*発表年月：1000年1月\n"},
      {"date 200208", [](Problem& p) { SetText(p.date, 6, "200208"); }, "発表年月：200208\n",
       "*発表年月：200208\n"},
      {"date starting with a space", [](Problem& p) { SetText(p.date, 6, " 99004"); }, "!発表年月",
       "!*発表年月"},
      {"date 1 with letters", [](Problem& p) { SetText(p.date, 6, "1ab  "); }, "発表年月：6384年-208月\n",
       "*発表年月：6384年-208月\n"},
      {"no source", [](Problem& p) { SetText(p.source, 16, ""); }, "!出典", "!*出典"},
      {"completeness 3", [](Problem& p) { p.completeness = '3'; }, "完全性：不詰と余早詰\n",
       "*完全性：不詰と余早詰\n"},
      {"completeness 5", [](Problem& p) { p.completeness = '5'; }, "完全性：駒余り\n", "*完全性：駒余り\n"},
      {"completeness 6", [](Problem& p) { p.completeness = '6'; }, "!完全性", "!*完全性"},
      {"classification 1", [](Problem& p) { p.classification = '1'; }, "分類：実戦型（11香型）\n",
       "*分類：実戦型（11香型）\n"},
      {"classification 3", [](Problem& p) { p.classification = '3'; }, "分類：実戦型（21桂11香型）\n",
       "*分類：実戦型（21桂11香型）\n"},
      {"classification 4", [](Problem& p) { p.classification = '4'; }, "!分類", "!*分類"},
      {"remarks", [](Problem& p) { SetText(p.remarks, 18, Sjis("好作")); }, "備考：好作\n", "*備考：好作\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    Problem p = WorkedExample();
    c.set(p);
    const std::string body = Body(p);
    // The body is split at the attacker's hand line because a header label is also part of its
    // starred trailer line. Counted over the whole body, 作者： would be found twice.
    const std::size_t trailerStart = body.find(Sjis("先手の持駒："));
    const std::string header = body.substr(0, trailerStart);
    const std::string trailer = body.substr(body.find('\n', trailerStart) + 1);
    for (auto [block, want] : {std::pair{header, c.header}, std::pair{trailer, c.trailer}}) {
      // The '!' is only a mark for this loop and is skipped before the conversion. Wanted lines
      // must appear exactly once, so a doubled line fails too.
      if (want[0] == '!') {
        EXPECT_EQ(Count(block, Sjis(want + 1)), 0) << block;
      } else {
        EXPECT_EQ(Count(block, Sjis(want)), 1) << block;
      }
    }
  }
}

TEST(WriteProblemBody, BlocksKeepTheirOrder) {
  Problem p = WorkedExample();
  p.classification = '2';
  SetText(p.remarks, 18, "R");
  const std::string body = Body(p);
  const char* order[] = {"手数：1\n", "完全性：完全\n", "分類：実戦型（21桂型）\n",
                         "備考：R\n", "後手の持駒",     "*作者",
                         "*1手詰",    "*作品名",        "*発表誌",
                         "*発表年月", "*出典",          "*完全性",
                         "*分類",     "*備考：R\n"};
  // Each search starts where the last item was found, so an item that comes too early is missed. A
  // header item could match inside its starred trailer line, but then the search for 後手の持駒, which
  // stands before the trailer, would fail.
  std::size_t at = 0;
  for (const char* item : order) {
    const std::size_t found = body.find(Sjis(item), at);
    ASSERT_NE(found, std::string::npos) << item;
    at = found;
  }
  // The remarks line must also end the body, with nothing after it.
  const std::string last = "\n*" + Sjis("備考：") + "R\n";
  EXPECT_EQ(body.substr(body.size() - last.size()), last);
}

TEST(WriteHandLine, Counts) {
  struct HandCase {
    record::Hand hand;
    const char* line;
  };
  // Pieces are printed from rook down to pawn, the reverse of the array, each followed by a
  // full-width space. A count of 0 is left out, 1 gives the name alone, the counts shown from 2 to
  // 19 are in kanji, and 20 and -4 come out in plain digits.
  const HandCase cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, "先手の持駒：なし\n"},
      {{28, 17, 0, 0, 0, 0, 0, 10, 0}, "先手の持駒：飛十　歩十七　\n"},
      {{1, 1, 0, 0, 0, 0, 0, 0, 0}, "先手の持駒：歩　\n"},
      {{33, 19, 2, 3, 4, 3, 1, 1, 0}, "先手の持駒：飛　角　金三　銀四　桂三　香二　歩十九　\n"},
      {{5, 9, 0, 0, 0, 0, 0, -4, 0}, "先手の持駒：飛-4　歩九　\n"},
      {{25, 20, 0, 0, 5, 0, 0, 0, 0}, "先手の持駒：銀五　歩20　\n"},
      {{0, 16, -16, 0, 0, 0, 0, 0, 0}, "先手の持駒：なし\n"},  // the total alone decides
  };
  for (const HandCase& c : cases) {
    Problem p;
    p.hands[kAttacker] = c.hand;
    std::string line;
    WriteHandLine(line, p, kAttacker);
    EXPECT_EQ(line, Sjis(c.line));
  }
  Problem p;
  p.hands[kDefender] = {2, 0, 0, 0, 0, 0, 0, 2, 0};
  std::string line;
  WriteHandLine(line, p, kDefender);
  EXPECT_EQ(line, Sjis("後手の持駒：飛二　\n"));
}

TEST(WriteProblemBody, BoardCells) {
  Problem p = WorkedExample();
  // Files print from 9 down to 1, so board[9][5] is the leftmost cell of row 五 and board[1][5] the
  // last. The flag alone gives a full-width space without the v, and code 13 prints as 金.
  p.board[9][5] = kAttackerFlag;       // the flag on no piece: not an empty square
  p.board[8][5] = 13;                  // the code no piece has
  p.board[7][5] = 15 | kAttackerFlag;  // 龍
  p.board[1][5] = 14;                  // the defender's 馬
  const std::string body = Body(p);
  EXPECT_EQ(Count(body, Sjis("| 　v金 龍 ・ ・ ・ ・ ・v馬|五\n")), 1) << body;
  // Every row is 27 bytes between its bars.
  std::size_t rows = 0;
  // The match is at the line feed, so the opening bar is at + 1 and the closing one 28 bytes
  // further, after nine cells of one marker byte and a two-byte character. The border lines start
  // with '+' and are not counted.
  for (std::size_t at = 0; (at = body.find("\n|", at)) != std::string::npos; ++at, ++rows)
    EXPECT_EQ(body[at + 1 + 28], '|');
  EXPECT_EQ(rows, 9u);
}

}  // namespace
}  // namespace ranzo
