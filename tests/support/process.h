// Runs the built program in a folder of its own, as a user would.
#pragma once

#include <string>
#include <vector>

namespace ranzo::test {

struct RunResult {
  int status = -1;      // the exit status as the shell sees it (0..255), or -1 when it did not exit
  std::string console;  // every byte of standard output
  std::string errors;   // every byte of standard error (POSIX runner only)
};

// The options are POSIX only but killAfterConsole: on Windows a run that asks
// for another fails (status -1 and a console that says why).
struct RunOptions {
  long fileSizeLimit = -1;       // RLIMIT_FSIZE in bytes, when not negative
  std::vector<std::string> env;  // NAME=VALUE, added to the environment
  bool unprivileged = false;     // as root, run as nobody, so that permissions count
  long memoryLimit = -1;         // RLIMIT_AS in bytes, when not negative
  // Standard output: a path to open ("/dev/full"), "-" for closed, "|" for a
  // pipe whose reader has gone; empty: captured.
  std::string output;
  long killAfterConsole = -1;  // SIGKILL the run once its captured console holds this many bytes
};

// The word list of $RANZO_WRAPPER (for instance "valgrind -q --error-exitcode=99")
// is put in front of every run of the program (POSIX only).
//
// On Windows the program is started with CreateProcess, its standard output a
// file, as a redirection in the command prompt would: the C runtime's text mode
// writes every "\n" as CR LF there. The arguments are Shift_JIS bytes (the ANSI
// code page 932), quoted as the C runtime reads them back; an exit status of -1
// reads 255, as in the shell.

RunResult RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& workDir,
                     const RunOptions& options = {});

}  // namespace ranzo::test
