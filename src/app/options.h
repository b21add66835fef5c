// The options of a run.
#pragma once

#include <cstdint>
#include <string>

namespace ranzo {

// --format: the problem files' format.
enum class Format {
  kKi2,  // the old KI2 and BOD files
  kKif,
  kCsa,
  kJkf,
};

struct Options {
  bool check = false;     // --check: play every solution on its position
  bool exact = false;     // --exact: the move lines written from the moves
  bool standard = false;  // --standard: in the notation today's readers expect
  bool html = false;      // --html: every problem on one page, <prefix>.html
  Format format = Format::kKi2;
  bool sfenList = false;  // --sfen-list: every problem's position and moves in <prefix>.sfen
  bool utf8 = false;      // --encoding=utf-8: files, their names and the console in UTF-8
  int writers = 0;        // --writers N: threads that write problem files, 1 to 4; 0: by the processors
  bool solve = false;     // --solve: every problem solved and judged
  int jobs = 1;           // --jobs N: with --solve, the threads that solve (and write the files)
  int hashMb = 256;       // --hash MB: with --solve, a solving thread's tables
  std::uint64_t nodes = 10'000'000;  // --nodes N: with --solve, the search of one problem
  // The database name in Shift_JIS, where the name the files are opened by is
  // another (one typed in UTF-8 with --encoding=utf-8): the problems' label and
  // the console's. Empty: the same.
  std::string databaseLabel;
};

}  // namespace ranzo
