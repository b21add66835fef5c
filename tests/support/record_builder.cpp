/*
 * Fills a fixed-size record with defaults, then lets chained setters overwrite byte ranges in
 * place, so the last write to an offset wins; text is stored as the bytes given, which Sjis can
 * supply.
 */
#include "support/record_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace ranzo::test {

RecordBuilder::RecordBuilder() {
  record_.fill(' ');
  std::memcpy(record_.data(), "0000000000", 10);
  // The separators land on offsets 19, 29 and so on to 99.
  for (int g = 0; g < 9; ++g) record_[10 + 10 * g + 9] = '/';
  MoveCount("001");
  Classification('0');
  Completeness('0');
}

RecordBuilder& RecordBuilder::Hand(std::string_view tenBytes) {
  // Copies ten bytes whatever the view's length, so a shorter view would be read past its end.
  std::memcpy(record_.data(), tenBytes.data(), 10);
  return *this;
}

RecordBuilder& RecordBuilder::Square(int file, int rank, char letter) {
  // File 2, rank 3 gives 10 + 10 + 2 = offset 22.
  record_[10 + 10 * (file - 1) + (rank - 1)] = static_cast<unsigned char>(letter);
  return *this;
}

RecordBuilder& RecordBuilder::Text(std::size_t offset, std::size_t width, std::string_view text) {
  // Not fatal: a longer text fails the test, but is still cut to width below, sparing the next
  // field.
  EXPECT_LE(text.size(), width) << "field text too long";
  for (std::size_t i = 0; i < width; ++i)
    record_[offset + i] = static_cast<unsigned char>(i < text.size() ? text[i] : ' ');
  return *this;
}

RecordBuilder& RecordBuilder::Byte(std::size_t offset, unsigned char value) {
  record_[offset] = value;
  return *this;
}

std::string Sjis(std::string_view utf8) {
  static const std::map<std::string, std::string> kTable = {
#include "support/sjis_table.inc"
  };
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0xC0) {  // ASCII, or a raw byte written as an escape
      out += utf8[i++];
      continue;
    }
    const std::size_t n = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const std::string ch(utf8.substr(i, n));
    const auto it = kTable.find(ch);
    // An unknown character adds no bytes and the loop goes on, so one run reports every missing
    // one.
    if (it == kTable.end())
      ADD_FAILURE() << "no Shift_JIS bytes for " << ch << ": run tools/sjis_test_table.py";
    else
      out += it->second;
    i += n;
  }
  return out;
}

}  // namespace ranzo::test
