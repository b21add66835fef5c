// The program: banner, command line, and one conversion run.
#pragma once

#include <string>

#include "app/command_line.h"
#include "common/console.h"
#include "common/progress.h"

namespace ranzo {

// The project version of CMakeLists.txt.
constexpr const char* kVersion = RANZO_VERSION;

void PrintBanner(Console& console);

// Converts "<databaseName>.dia" (and "<databaseName>.tjn" when there is one)
// into problem files "<baseName>NNNN.KI2" or ".BOD". 0 when the database has
// been read to its end, -1 when it cannot be opened or read, or when reading
// the solution file failed; 1 (when nothing failed to read) when a problem
// file could not be written, or with --check when a problem is not sound or
// its file names another move than its source.
// progress, when given, is told of every problem finished.
int ConvertDatabase(const std::string& databaseName, const std::string& baseName, Console& console,
                    const Options& options = {}, Progress* progress = nullptr);

// Where the console goes, as the process found it.
struct Terminal {
  bool output = false;  // standard output is a terminal
  bool errors = false;  // standard error is one
  bool utf8 = false;    // the locale's charset is UTF-8 (never on Windows)
};

// The whole process: returns its exit status. What the program has always
// printed goes to console; hints, option errors and the progress line to
// errors. On a terminal of a UTF-8 locale both are written in UTF-8.
int RunMain(int argc, const char* const* argv, Console& console, Console& errors,
            const Terminal& terminal = {});

}  // namespace ranzo
