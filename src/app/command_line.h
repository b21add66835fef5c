// The command line: the options of a run, read from argv, or the reason the
// program stops before one.
#pragma once

#include <cstdint>
#include <string>

#include "formats/problem_output.h"

namespace ranzo {

using formats::Format;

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
  bool quiet = false;                // --quiet: no progress line
  // The database name in Shift_JIS, where the name the files are opened by is
  // another (one typed in UTF-8 with --encoding=utf-8): the problems' label and
  // the console's. Empty: the same.
  std::string databaseLabel;

  // What --format, --sfen-list and --encoding=utf-8 make of the files.
  formats::OutputSettings Output() const { return {format, sfenList, utf8}; }
};

// Why the program stops without a run.
enum class Stop {
  kNone,           // a run on the names from CommandLine::first on
  kHelp,           // --help, -h
  kVersion,        // --version
  kUnknownOption,  // message: the option
  kBadOption,      // an option with no value or a wrong one, or one behind the names; message: what is wrong
  kFormatOnlyKi2,  // --check, --exact or --standard with a format of today's
  kNoName,         // options alone, or nothing
};

struct CommandLine {
  Options options;
  Stop stop = Stop::kNone;
  std::string message;  // Shift_JIS, as the console shows it
  int first = 0;        // the first name, DIA名, in argv
};

// Options come before the database name; everything from it on is as ever.
// "--" ends them.
CommandLine ReadCommandLine(int argc, const char* const* argv);

}  // namespace ranzo
