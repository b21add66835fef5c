#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

}  // namespace
}  // namespace ranzo
