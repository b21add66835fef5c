// Builds 330-byte problem records field by field for tests.
#pragma once

#include <string>
#include <string_view>

#include "problem/problem.h"

namespace ranzo::test {

class RecordBuilder {
 public:
  // A sound record: empty board ("/" after every file), empty hand with a
  // stored total of 00, text fields of spaces, move count 001, codes "0".
  RecordBuilder();

  // Hand bytes 0..9 as stored: 飛角金銀桂香 歩歩 total total.
  RecordBuilder& Hand(std::string_view tenBytes);
  // One square letter, as stored, on file 1..9 and rank 1..9.
  RecordBuilder& Square(int file, int rank, char letter);
  // Text at a record offset, padded with spaces to width.
  RecordBuilder& Text(std::size_t offset, std::size_t width, std::string_view text);
  RecordBuilder& Byte(std::size_t offset, unsigned char value);

  RecordBuilder& Author(std::string_view s) { return Text(106, 12, s); }
  RecordBuilder& Magazine(std::string_view s) { return Text(122, 20, s); }
  RecordBuilder& Page(std::string_view s) { return Text(145, 6, s); }
  RecordBuilder& Date(std::string_view s) { return Text(151, 6, s); }
  RecordBuilder& MoveCount(std::string_view threeBytes) { return Text(159, 3, threeBytes); }
  RecordBuilder& Remarks(std::string_view s) { return Text(174, 18, s); }
  RecordBuilder& Title(std::string_view s) { return Text(192, 10, s); }
  RecordBuilder& Classification(char c) { return Byte(202, static_cast<unsigned char>(c)); }
  RecordBuilder& Completeness(char c) { return Byte(203, static_cast<unsigned char>(c)); }
  RecordBuilder& Source(std::string_view s) { return Text(206, 16, s); }

  const ProblemRecord& Record() const { return record_; }
  std::string Bytes() const { return std::string(record_.begin(), record_.end()); }

 private:
  ProblemRecord record_;
};

// UTF-8 text of the tests' sources to Shift_JIS bytes, for the few characters
// the fixtures use. Unknown characters fail the test that asks for them.
std::string Sjis(std::string_view utf8);

}  // namespace ranzo::test
