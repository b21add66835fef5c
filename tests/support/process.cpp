#include "support/process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ranzo::test {

#ifdef _WIN32

namespace {

// One argument of a command line, as the C runtime's parser gives it back to
// main. Quoted only where it must be (a blank, a quote, an empty argument), as
// the backslash rule below would count the second byte 0x5C of a Shift_JIS
// character as a backslash; the tests quote no such name.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

// The exit code as a POSIX shell shows it: 0..255, and -1..-128 as 255..128.
// Anything else (an exception code such as 0xC0000005) is no exit.
int ShellStatus(DWORD code) {
  if (code <= 255) return static_cast<int>(code);
  if (code >= 0xFFFFFF80u) return static_cast<int>(code & 0xFF);
  return -1;
}

}  // namespace

RunResult RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& workDir,
                     const RunOptions& options) {
  RunResult result;
  if (options.fileSizeLimit >= 0 || !options.env.empty() || options.unprivileged ||
      options.memoryLimit >= 0 || !options.output.empty()) {
    result.console = "RunOptions need the POSIX runner";
    return result;
  }
  const std::string out = workDir + "\\.console";
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE file = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    result.console = "cannot create " + out;
    return result;
  }
  std::string line = Quoted(exe);
  for (const std::string& a : args) line.append(1, ' ').append(Quoted(a));
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = file;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, workDir.c_str(), &startup,
                     &process)) {
    bool killed = false;
    if (options.killAfterConsole >= 0) {
      // Watched until the console has grown that far, then ended where it stands.
      while (WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(out.c_str(), GetFileExInfoStandard, &data) &&
            ((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) >=
                static_cast<unsigned long long>(options.killAfterConsole)) {
          killed = TerminateProcess(process.hProcess, 1) != 0;
          WaitForSingleObject(process.hProcess, INFINITE);
          break;
        }
      }
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (!killed && GetExitCodeProcess(process.hProcess, &code)) result.status = ShellStatus(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(file);
  std::ifstream in(out, std::ios::binary);
  result.console.assign(std::istreambuf_iterator<char>(in), {});
  in.close();
  DeleteFileA(out.c_str());
  return result;
}

#else

namespace {

// The program as nobody can run it: the build may lie in a folder only its
// owner can enter (a clone in a mktemp -d folder), so an unprivileged run
// gets a copy in a folder of its own that anyone can enter, made once and
// removed when the tests end.
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& exe) : path_(exe) {
    char folder[] = "/tmp/ranzo_exe_XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    chmod(folder, 0755);
    const std::string path = folder_ + "/ranzo32";
    {
      std::ifstream in(exe, std::ios::binary);
      std::ofstream(path, std::ios::binary) << in.rdbuf();
    }
    chmod(path.c_str(), 0755);
    path_ = path;
  }
  ~ProgramCopy() {
    if (folder_.empty()) return;
    unlink(path_.c_str());
    rmdir(folder_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

const std::string& ProgramForEveryone(const std::string& exe) {
  static const ProgramCopy copy(exe);
  return copy.path();
}

}  // namespace

RunResult RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& workDir,
                     const RunOptions& options) {
  const std::string out = workDir + "/.console";
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("RANZO_WRAPPER")) {
    std::istringstream in(wrapper);
    for (std::string w; in >> w;) words.push_back(w);
  }
  words.push_back(options.unprivileged && geteuid() == 0 ? ProgramForEveryone(exe) : exe);
  std::vector<char*> argv;
  argv.reserve(words.size() + args.size() + 1);
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  RunResult result;
  const std::string errors = workDir + "/.errors";
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string& target = options.output.empty() ? out : options.output;
    int ends[2];
    if (target == "-") {
      close(1);
    } else if (target == "|") {
      if (pipe(ends) != 0 || dup2(ends[1], 1) < 0) _exit(120);
      close(ends[0]);
      close(ends[1]);
      signal(SIGPIPE, SIG_DFL);  // as a shell leaves it
    } else {
      const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(120);
      close(fd);
    }
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, 2) < 0 || chdir(workDir.c_str()) != 0) _exit(120);
    close(err);
    if (options.memoryLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.memoryLimit), static_cast<rlim_t>(options.memoryLimit)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
    }
    if (options.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(121);
    }
    for (const std::string& e : options.env) putenv(const_cast<char*>(e.c_str()));
    if (options.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(123);
    execvp(argv[0], argv.data());
    _exit(122);
  }
  int status = 0;
  bool exited = false;
  if (pid > 0 && options.killAfterConsole >= 0) {
    // Watched until the console has grown that far, then killed where it stands.
    for (struct stat st{}; !exited;) {
      exited = waitpid(pid, &status, WNOHANG) == pid;
      if (!exited && stat(out.c_str(), &st) == 0 && st.st_size >= options.killAfterConsole) {
        kill(pid, SIGKILL);
        exited = waitpid(pid, &status, 0) == pid;
        break;
      }
      if (!exited) usleep(100);
    }
  } else {
    exited = pid > 0 && waitpid(pid, &status, 0) == pid;
  }
  if (exited && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  for (const auto& [path, text] : {std::pair{out, &result.console}, std::pair{errors, &result.errors}}) {
    std::ifstream in(path, std::ios::binary);
    text->assign(std::istreambuf_iterator<char>(in), {});
    in.close();
    unlink(path.c_str());
  }
  return result;
}

#endif

}  // namespace ranzo::test
