#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/console.h"

namespace ranzo {
namespace {

// Every character the tests' table holds, encoded by Python's cp932 codec.
TEST(Utf8FromSjis, ConvertsEveryCharacterOfTheTestTable) {
  static const std::pair<const char*, const char*> kTable[] = {
#include "support/sjis_table.inc"
  };
  SjisToUtf8 converter;
  std::string all, expected;
  for (const auto& [utf8, sjis] : kTable) {
    std::string one;
    converter.Append(one, sjis);
    EXPECT_EQ(one, utf8) << "for the bytes of " << utf8;
    all.append(sjis);
    expected.append(utf8);
  }
  EXPECT_EQ(Utf8FromSjis(all), expected);  // in one run, as the page converts a field
}

TEST(Utf8FromSjis, TakesCodePage932AndReplacesWhatBeginsNoCharacter) {
  static const struct {
    const char* sjis;
    const char* utf8;
  } kCases[] = {
      {"ab 12", "ab 12"},
      {"\xB1\xDF", "\xEF\xBD\xB1\xEF\xBE\x9F"},          // half-width ｱﾟ: three bytes of UTF-8 for one
      {"\x81\x60", "\xEF\xBD\x9E"},                      // ～ U+FF5E, not the U+301C of plain Shift_JIS
      {"\x87\x40\xED\x40", "\xE2\x91\xA0\xE7\xBA\x8A"},  // ① and 纊 of the vendors' rows
      {"\x81", "\xEF\xBF\xBD"},                          // a lead byte at the end
      {"\x81 x", "\xEF\xBF\xBD x"},                      // a lead byte before ASCII: the ASCII stays
      {"\x85\x40z", "\xEF\xBF\xBD@z"},                   // an unassigned pair: its second byte read afresh
      {"\x93\xAA\x81", "\xE9\xA0\xAD\xEF\xBF\xBD"},      // 頭, then a cut character
  };
  SjisToUtf8 converter;
  for (const auto& c : kCases) {
    std::string out = "<";
    converter.Append(out, c.sjis);
    EXPECT_EQ(out, std::string("<") + c.utf8) << c.sjis;
  }
}

TEST(ShiftJisToUtf8, EveryKindOfByteAndItsFaults) {
  struct Case {
    const char* name;
    std::string_view sjis;
    std::string_view utf8;
    bool invalid;
  };
  const Case cases[] = {
      {"ASCII, the backslash and tilde kept", "a\\b~", "a\\b~", false},
      {"0x5C as a second byte: no backslash", "\x95\x5C\x83\x5C", "表ソ", false},
      {"half-width katakana", "\xB1\xDF", "ｱﾟ", false},
      {"NEC special characters of code page 932", "\x87\x40\x87\x90", "①≒", false},
      {"IBM extension", "\xFA\x40", "ⅰ", false},
      {"user-defined area", "\xF0\x40", "\xEE\x80\x80", false},
      {"a lone 0x80",
       "a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       true},
      {"0xA0, 0xFD, 0xFF: no character, though Windows maps them", "\xA0\xFD\xFF",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},
      {"a lead byte at the end", "\x8B\x6C\x88", "詰\xEF\xBF\xBD", true},
      {"a lead byte before an ASCII byte: the byte is kept", "\x81\x20x", "\xEF\xBF\xBD x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool invalid = !c.invalid;
    EXPECT_EQ(ShiftJisToUtf8(c.sjis, &invalid), c.utf8);
    EXPECT_EQ(invalid, c.invalid);
  }
  EXPECT_EQ(ShiftJisToUtf8("\x80", nullptr), "\xEF\xBF\xBD");  // the flag is optional
}

// A character split between two writes, and a line left open, come out whole.
TEST(Utf8Console, ConvertsWholeLinesWhateverTheWrites) {
  StringConsole target;
  Utf8Console console(target);
  console.Put("\x8E\xE8\x90\x94").Put("\x81");  // 手数 and half of ：
  EXPECT_EQ(target.text, "");
  console.Put(
      "\x46"
      "3\n\x8B");
  EXPECT_EQ(target.text, "手数：3\n");
  console.Put("\x6C");
  console.Flush();
  EXPECT_EQ(target.text, "手数：3\n詰");
}

}  // namespace
}  // namespace ranzo
