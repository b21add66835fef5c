#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/run.h"
#include "common/sjis.h"

#ifndef _WIN32
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>
#endif

namespace {

// A closed standard stream would hand its number to the first problem file
// opened, and the console would be written into it: such a stream is opened
// on /dev/null instead. Returns whether standard output was closed.
bool GuardStandardStreams() {
  bool outputClosed = false;
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    if (fd == 1) outputClosed = true;
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
#endif
  return outputClosed;
}

// Whether the console reaches a terminal, and whether the user's locale (LANG,
// LC_ALL, LC_CTYPE) reads UTF-8 there. The locale is asked and set back at
// once: nothing of the program runs under it. A Windows console keeps Shift_JIS.
ranzo::Terminal FindTerminal() {
  ranzo::Terminal terminal;
#ifndef _WIN32
  terminal.output = isatty(1) == 1;
  terminal.errors = isatty(2) == 1;
  if (terminal.output || terminal.errors) {
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
      const char* codeset = nl_langinfo(CODESET);
      terminal.utf8 =
          codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, "C");
  }
#endif
  return terminal;
}

}  // namespace

int main(int argc, char** argv) {
  const bool outputClosed = GuardStandardStreams();
#ifdef SIGPIPE
  // A console that goes away (a pipe into head or less) is a failed console
  // write, which the run outlives: every problem file is still written.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  // A file size limit must surface as a write error of one problem file, not end the run.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const ranzo::Terminal terminal = FindTerminal();
  ranzo::StdioConsole console(stdout);
  ranzo::StdioConsole errors(stderr);
  int status;
  try {
    status = ranzo::RunMain(argc, argv, console, errors, terminal);
  } catch (const std::bad_alloc&) {
    console.Finish();
    std::fwrite(ranzo::sjis::kOutOfMemory.data(), 1, ranzo::sjis::kOutOfMemory.size(), stderr);
    return 255;
  }
  // The console is output too: its loss is said where it can still be seen.
  if (!console.Finish() || outputClosed) {
    std::fwrite(ranzo::sjis::kConsoleFailed.data(), 1, ranzo::sjis::kConsoleFailed.size(), stderr);
    if (status == 0) status = 1;
  }
  return status;
}
