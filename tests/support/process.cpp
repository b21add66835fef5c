#include "support/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <fstream>
#include <iterator>

namespace ranzo::test {

RunResult RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& workDir,
                     const RunOptions& options) {
  const std::string out = workDir + "/.console";
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("RANZO_WRAPPER")) {
    std::istringstream in(wrapper);
    for (std::string w; in >> w;) words.push_back(w);
  }
  words.push_back(exe);
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  RunResult result;
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || chdir(workDir.c_str()) != 0) _exit(120);
    close(fd);
    if (options.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(121);
    }
    for (const std::string& e : options.env) putenv(const_cast<char*>(e.c_str()));
    if (options.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(123);
    execvp(argv[0], argv.data());
    _exit(122);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  std::ifstream in(out, std::ios::binary);
  result.console.assign(std::istreambuf_iterator<char>(in), {});
  in.close();
  unlink(out.c_str());
  return result;
}

}  // namespace ranzo::test
