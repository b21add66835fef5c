#include <csignal>
#include <cstdio>

#include "app/run.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A file size limit must surface as a write error of one problem file, not end the run.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  ranzo::StdioConsole console(stdout);
  const int status = ranzo::RunMain(argc, argv, console);
  std::fflush(stdout);
  return status;
}
