// Preloaded into the program by the fault-injection tests: the file whose name
// ends in $RANZO_FAULT_FILE reads $RANZO_FAULT_AFTER bytes through fread or
// fgets, then fails with a real read error (its descriptor is swapped for a
// folder's, so the next read(2) gives EISDIR). The file opened with open(2)
// under a name ending in $RANZO_FAULT_CLOSE, or created unnamed and linked at
// such a name (linkat(2) from /proc/self/fd), is closed, but its close(2)
// reports EIO, as a delayed write error does (on a network file system, say):
// the one failure a local disk cannot be made to give on demand. With
// $RANZO_FAULT_NO_UNNAMED set, open(2) refuses O_TMPFILE (EOPNOTSUPP), as NFS,
// vfat and CIFS do. The temporary files of tmpfile(3) fill a full device
// with $RANZO_FAULT_TEMP_FULL set (they are /dev/full), and read
// $RANZO_FAULT_TEMP_READ bytes before they fail, as above.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::FILE* target = nullptr;
std::size_t budget = 0;
int failingClose = -1;

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool EndsWith(const char* text, const char* suffix) {
  const std::size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

void Break(std::FILE* stream) {
  budget = 0;
  const int folder = open("/", O_RDONLY | O_DIRECTORY);
  dup2(folder, fileno(stream));
  close(folder);
}

}  // namespace

extern "C" std::FILE* fopen(const char* path, const char* mode) {
  static auto real = Real<std::FILE* (*)(const char*, const char*)>("fopen");
  std::FILE* file = real(path, mode);
  const char* suffix = std::getenv("RANZO_FAULT_FILE");
  const char* after = std::getenv("RANZO_FAULT_AFTER");
  if (file != nullptr && suffix != nullptr && after != nullptr && EndsWith(path, suffix)) {
    std::setvbuf(file, nullptr, _IONBF, 0);  // no read-ahead: every fread reaches the descriptor
    target = file;
    budget = std::strtoul(after, nullptr, 10);
  }
  return file;
}

extern "C" std::FILE* tmpfile() {
  static auto real = Real<std::FILE* (*)()>("tmpfile");
  if (std::getenv("RANZO_FAULT_TEMP_FULL") != nullptr) return fopen("/dev/full", "w+");
  std::FILE* file = real();
  const char* after = std::getenv("RANZO_FAULT_TEMP_READ");
  if (file != nullptr && after != nullptr) {
    std::setvbuf(file, nullptr, _IONBF, 0);
    target = file;
    budget = std::strtoul(after, nullptr, 10);
  }
  return file;
}

extern "C" int open(const char* path, int flags, ...) {
  static auto real = Real<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    std::va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv("RANZO_FAULT_NO_UNNAMED") != nullptr) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = real(path, flags, mode);
  const char* closing = std::getenv("RANZO_FAULT_CLOSE");
  if (fd >= 0 && closing != nullptr && EndsWith(path, closing)) failingClose = fd;
  return fd;
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  static auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
  const int result = real(fromFolder, from, toFolder, to, flags);
  const char* closing = std::getenv("RANZO_FAULT_CLOSE");
  static constexpr char kFd[] = "/proc/self/fd/";
  if (result == 0 && closing != nullptr && EndsWith(to, closing) &&
      std::strncmp(from, kFd, sizeof kFd - 1) == 0)
    failingClose = std::atoi(from + sizeof kFd - 1);
  return result;
}

extern "C" int close(int fd) {
  static auto real = Real<int (*)(int)>("close");
  const int result = real(fd);
  if (fd != failingClose || result != 0) return result;
  failingClose = -1;
  errno = EIO;
  return -1;
}

// The program may ask for a buffer of its own; the failing file keeps none,
// so that no read-ahead hides the failure.
extern "C" int setvbuf(std::FILE* stream, char* buffer, int mode, std::size_t size) {
  static auto real = Real<int (*)(std::FILE*, char*, int, std::size_t)>("setvbuf");
  if (stream == target) return 0;
  return real(stream, buffer, mode, size);
}

extern "C" std::size_t fread(void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
  static auto real = Real<std::size_t (*)(void*, std::size_t, std::size_t, std::FILE*)>("fread");
  if (stream != target || size == 0) return real(buffer, size, count, stream);
  const std::size_t want = size * count;
  if (want <= budget) {
    const std::size_t got = real(buffer, 1, want, stream);
    budget -= got;
    return got / size;
  }
  std::size_t got = real(buffer, 1, budget, stream);
  Break(stream);
  got += real(static_cast<char*>(buffer) + got, 1, want - got, stream);
  return got / size;
}

// Lines are served whole while the budget lasts.
extern "C" char* fgets(char* buffer, int size, std::FILE* stream) {
  static auto real = Real<char* (*)(char*, int, std::FILE*)>("fgets");
  if (stream == target && budget == 0) Break(stream);
  char* line = real(buffer, size, stream);
  if (stream == target && line != nullptr) {
    const std::size_t n = std::strlen(line);
    budget = n >= budget ? 0 : budget - n;
  }
  return line;
}
