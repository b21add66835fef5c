// Problems and files that several end-to-end tests share.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/record_builder.h"

namespace ranzo::test {

// The writer's worked example as a record: a one-move mate.
inline RecordBuilder SpringProblem() {
  RecordBuilder b;
  b.Hand("0010000001").Square(1, 1, 'H').Square(2, 1, 'Q').Square(3, 1, 'G').Square(2, 3, 'j');
  b.Title(Sjis("春の詰将棋")).Author(Sjis("作者不詳")).Magazine(Sjis("架空詰棋誌")).Page("12");
  b.Date("199004").Source(Sjis("作品集")).MoveCount("001");
  return b;
}

// A three-move problem with every optional field set differently.
inline RecordBuilder SnowProblem() {
  RecordBuilder b;
  b.Hand("1000000102").Square(1, 1, 'Q').Square(1, 3, 'J').Square(2, 1, 'H').Square(3, 3, 's');
  b.Square(5, 5, 'z').Square(9, 9, 'Q').Square(4, 2, 'C');
  b.Title(Sjis("雪の朝")).Author(Sjis("山田太郎")).Magazine(Sjis("詰将棋研究")).Date("200208");
  b.Remarks(Sjis("好作")).MoveCount("003").Completeness('1').Classification('2');
  return b;
}

inline void WriteRecords(const fs::path& path, const std::vector<RecordBuilder>& records,
                         const std::string& tail = "") {
  std::string bytes;
  for (const RecordBuilder& r : records) bytes += r.Bytes();
  WriteFile(path, bytes + tail);
}

// A solution file from UTF-8 lines, each ended by eol.
inline std::string Solutions(std::initializer_list<const char*> lines, const std::string& eol = "\r\n") {
  std::string out;
  for (const char* line : lines) out += Sjis(line) + eol;
  return out;
}

}  // namespace ranzo::test
