// The program: banner, command line, and one conversion run.
#pragma once

#include <string>

#include "app/options.h"
#include "common/console.h"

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
int ConvertDatabase(const std::string& databaseName, const std::string& baseName, Console& console,
                    const Options& options = {});

// The whole process: returns its exit status.
int RunMain(int argc, const char* const* argv, Console& console);

}  // namespace ranzo
