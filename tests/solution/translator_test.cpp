#include "solution/translator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/record_builder.h"

namespace ranzo {
namespace {

using test::Sjis;

struct Translation {
  std::string text;  // translated bytes
  int flagAfter;
  std::string console;  // console bytes
  std::string moveTextAfter;
};

Translation Translate(MoveTranslator& t, const std::string& moveText) {
  std::vector<char> buffer(moveText.begin(), moveText.end());
  buffer.push_back(0);
  StringConsole console;
  const std::string text(t.Translate(buffer.data(), console));
  return {text, t.sideToMove, console.text, std::string(buffer.data())};
}

struct Case {
  int number;
  const char* moveText;  // UTF-8; "\r\n" stands for the line end of the solution line
  int flagBefore;
  const char* translated;
  int flagAfter;
  const char* console;
  bool cut;  // the move text ends behind its 詰 or 必至 afterwards
};

// The translation's rules one by one: the turn marks and the side that moves
// next, the 成 added to a recapture (by 飛 角 歩 on ranks 1 to 3, by 香 on
// rank 2 only, never when 成 or 生 is written, never for the defender or for a
// 同 that starts the line), 生 合 下 and 桂行 rewritten, a line end before the
// 11th move, and every ending: 詰, 逃れ, 以下逃れ, 必至, a bare まで, and "/".
const Case kRules[] = {
    {1, "24飛同玉23金/", 1, "▲24飛▽同玉▲23金", 0, "", false},
    {2, "12玉13飛成まで5手詰\r\n", 0, "▽12玉▲13飛成\nまで5手詰", 0, "", true},
    {3, "24飛13玉同飛/", 1, "▲24飛▽13玉▲同飛成", 0, "s=13 成追加\n", false},
    {4, "24飛13玉同角/", 1, "▲24飛▽13玉▲同角成", 0, "s=13 成追加\n", false},
    {5, "24飛13玉同歩/", 1, "▲24飛▽13玉▲同歩成", 0, "s=13 成追加\n", false},
    {6, "24飛13玉同飛成/", 1, "▲24飛▽13玉▲同飛成", 0, "", false},
    {7, "24飛13玉同飛生/", 1, "▲24飛▽13玉▲同飛不成", 0, "", false},
    {8, "24飛12玉同香/", 1, "▲24飛▽12玉▲同香成", 0, "s=12 成追加\n", false},
    {9, "24飛13玉同香/", 1, "▲24飛▽13玉▲同香", 0, "", false},
    {10, "24飛11玉同香/", 1, "▲24飛▽11玉▲同香", 0, "", false},
    {11, "24飛14玉同飛/", 1, "▲24飛▽14玉▲同飛", 0, "", false},
    {12, "13角同飛/", 1, "▲13角▽同飛", 1, "", false},
    {13, "24飛13玉/", 1, "▲24飛▽13玉", 1, "", false},
    {14, "同飛12玉まで4手詰\r\n", 1, "▲同飛▽12玉\nまで4手詰", 1, "", true},
    {15, "11飛12玉13飛14玉15飛16玉17飛18玉19飛21玉22飛23玉/", 1,
     "▲11飛▽12玉▲13飛▽14玉▲15飛▽16玉▲17飛▽18玉▲19飛▽21玉\n▲22飛▽23玉", 1, "", false},
    {16, "32銀生上21玉22金合/", 1, "▲32銀上不成▽21玉▲22金打", 0, "", false},
    {17, "33桂上同玉44角下/", 1, "▲33桂▽同玉▲44角引", 0, "", false},
    {18, "35桂行23玉/", 1, "▲35桂▽23玉", 1, "", false},
    {19, "24飛上/", 1, "▲24飛上", 0, "", false},
    {20, "24飛行/", 1, "▲24飛行", 0, "", false},
    {21, "24飛同玉23金まで逃れ\r\n", 1, "▲24飛▽同玉▲23金まで不詰\n", 0, "", false},
    {22, "24飛同玉23金以下逃れ\r\n", 1, "▲24飛▽同玉▲23金\n*以下逃れ\n", 0, "", false},
    {23, "24飛同玉23金まで\r\n", 1, "▲24飛▽同玉▲23金\nまで詰\n", 0, "", false},
    {24, "24飛同玉23金まで3手必至\r\n", 1, "▲24飛▽同玉▲23金\nまで3手必至", 0, "", true},
    {25, "24飛同玉23金ま\r\n", 1, "▲24飛▽同玉▲23金\nまで詰\n", 0, "", false},
    {26, "24飛同玉まで逃れ詰\r\n", 1, "▲24飛▽同玉\nまで逃れ詰", 1, "", true},
    {27, "まで3手詰\r\n", 1, "\nまで3手詰", 1, "", true},
    {28, "/\r\n", 1, "", 1, "", false},
    {29, "24飛同玉/23金まで3手詰\r\n", 1, "▲24飛▽同玉", 1, "", false},
    {30, "以下同様/", 1, "以引▲同様", 0, "", false},
};

// Edge cases of those rules, each aimed at a fault of its own.
const Case kFurther[] = {
    // The look-back for 桂 must not reach before the first byte, nor match a
    // 桂 that is not the unit right before.
    {101, "上24飛/", 1, "上▲24飛", 0, "", false},
    {102, "桂24上/", 1, "桂▲24上", 0, "", false},
    // A stray single byte shifts the pairing of every later byte, and the
    // "/" becomes the second byte of a move's square.
    {103, "x2413/", 1, "x2▲41▽3/", 1, "", false},
    // 同 before any square of the line: last square 0, no promotion.
    {104, "同飛/", 1, "▲同飛", 0, "", false},
    // The line end before the 21st move too, never before the first.
    {105, "11歩12歩13歩14歩15歩16歩17歩18歩19歩21歩22歩23歩24歩25歩26歩27歩28歩29歩31歩32歩33歩/", 1,
     "▲11歩▽12歩▲13歩▽14歩▲15歩▽16歩▲17歩▽18歩▲19歩▽21歩\n"
     "▲22歩▽23歩▲24歩▽25歩▲26歩▽27歩▲28歩▽29歩▲31歩▽32歩\n▲33歩",
     0, "", false},
    // 不成 behind the recapturing piece holds the added 成 back, as 生 does.
    {106, "24飛13玉同飛不成/", 1, "▲24飛▽13玉▲同飛不成", 0, "", false},
    {107, "24飛13玉同飛不成上/", 1, "▲24飛▽13玉▲同飛上不成", 0, "", false},
    // An odd last byte (a bare LF line end) is copied and ends the scan.
    {108, "24飛\n", 1, "▲24飛\n", 0, "", false},
    {109, "24飛1", 1, "▲24飛1", 0, "", false},
    // A lone Shift_JIS lead byte at the end is such a byte too.
    {114, "24飛\x82", 1, "▲24飛\x82", 0, "", false},
    // A rank that is no digit still counts: '1' and 0x80 give 10 - 176 = -166.
    {110, "1\x80玉同角/", 1, "▲1\x80玉▽同角", 1, "", false},
    {111, "1\x80同同角/", 1, "▲1\x80▽同▲同角成", 0, "s=-166 成追加\n", false},
    // Without / the whole text is copied, line end included.
    {112, "24飛13玉\r\n", 1, "▲24飛▽13玉\r\n", 1, "", false},
    // The defender's recapture in the zone never promotes.
    {113, "23金同飛/", 1, "▲23金▽同飛", 1, "", false},
};

std::string Expected(const char* utf8) { return Sjis(utf8); }

void Check(const Case& c) {
  SCOPED_TRACE(testing::Message() << "case " << c.number << ": " << c.moveText);
  MoveTranslator t;
  t.sideToMove = c.flagBefore == 1 ? shogi::kAttacker : shogi::kDefender;
  const std::string moveText = Sjis(c.moveText);
  const Translation r = Translate(t, moveText);
  EXPECT_EQ(r.text, Expected(c.translated));
  EXPECT_EQ(r.flagAfter, c.flagAfter);
  EXPECT_EQ(r.console, Expected(c.console));
  if (c.cut) {
    // Cut right behind the closing 詰 or 必至: the line end is gone.
    EXPECT_LT(r.moveTextAfter.size(), moveText.size());
    EXPECT_EQ(moveText.compare(0, r.moveTextAfter.size(), r.moveTextAfter), 0);
    const std::string tail = r.moveTextAfter.substr(r.moveTextAfter.size() - 2);
    EXPECT_TRUE(tail == Sjis("詰") || tail == Sjis("至")) << r.moveTextAfter;
  } else {
    EXPECT_EQ(r.moveTextAfter, moveText);
  }
}

TEST(TranslateMoveText, RulesOneByOne) {
  for (const Case& c : kRules) Check(c);
}

TEST(TranslateMoveText, FurtherCases) {
  for (const Case& c : kFurther) Check(c);
}

TEST(TranslateMoveText, FlagCarriesAcrossLinesOfOneProblem) {
  MoveTranslator t;
  EXPECT_EQ(Translate(t, Sjis("24飛同玉23金/")).text, Sjis("▲24飛▽同玉▲23金"));
  EXPECT_EQ(Translate(t, Sjis("12玉13飛成まで5手詰\r\n")).text, Sjis("▽12玉▲13飛成\nまで5手詰"));
}

// The worst expansions, over the longest move text a line can hold: nothing
// is cut, and the translation stays inside its buffer (checked by the
// sanitizers as well as by the sizes here).
TEST(TranslateMoveText, LongestInputsFitWhole) {
  struct Worst {
    const char* unit;
    std::size_t outPerUnit;
  };
  for (const Worst& w : {Worst{"11", 4}, Worst{"生", 4}}) {
    std::string moveText;
    const std::string unit = Sjis(w.unit);
    while (moveText.size() + unit.size() < kMaxMoveText) moveText += unit;
    moveText += '1';  // 999 bytes: the last one odd
    MoveTranslator t;
    const Translation r = Translate(t, moveText);
    const std::size_t units = moveText.size() / 2;
    const std::size_t moves = std::string(w.unit) == "11" ? units : 0;
    const std::size_t lineEnds = moves == 0 ? 0 : (moves - 1) / 10;
    EXPECT_EQ(r.text.size(), units * w.outPerUnit + lineEnds + 1);
    EXPECT_LT(r.text.size(), kTranslatedCapacity);
  }
  // Every attacker's move a recapture that gains 成: 13 同, then 同 飛 同 ...
  std::string moveText = Sjis("13同");
  int promotions = 0;
  while (moveText.size() + 6 <= kMaxMoveText) moveText += Sjis("同飛同"), ++promotions;
  MoveTranslator t;
  const Translation r = Translate(t, moveText);
  EXPECT_LT(r.text.size(), kTranslatedCapacity);
  const std::string start = Sjis("▲13▽同▲同飛成▽同");
  EXPECT_EQ(r.text.substr(0, start.size()), start);
  std::size_t added = 0;
  for (std::size_t at = 0; (at = r.console.find(Sjis("成追加"), at)) != std::string::npos; ++at) ++added;
  EXPECT_EQ(added, static_cast<std::size_t>(promotions));
}

}  // namespace
}  // namespace ranzo
