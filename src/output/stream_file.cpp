#include "output/stream_file.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ranzo {

namespace {

long ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<long>(getpid());
#endif
}

// The folder part of path, separators included: "", "out/", "C:\\kifu\\".
std::size_t FolderLength(const std::string& path) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
#ifdef _WIN32
    // The second byte of a two-byte character (表 is 0x95 0x5C) is no separator.
    const auto byte = static_cast<unsigned char>(path[i]);
    if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
      ++i;
      continue;
    }
    if (path[i] == '\\' || path[i] == ':') end = i + 1;
#endif
    if (path[i] == '/') end = i + 1;
  }
  return end;
}

// A new file at path, created exclusively (never through a link), open for
// writing bytes; null where any name stands there.
std::FILE* CreateNew(const std::string& path) {
#ifdef _WIN32
  const int fd =
      _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) _close(fd);
#else
  int fd;
  do fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) close(fd);
#endif
  return file;
}

// A folder, or a regular file the user may not write, stands at path: it is
// left alone, as the problem files' writer leaves it.
bool LeaveAlone(const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0;
#else
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  return S_ISREG(st.st_mode) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
#endif
}

// Moves from over to, replacing a file or a link (never its target) there.
bool MoveOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

StreamFile::StreamFile(std::string path) : path_(std::move(path)) {
  temporary_.assign(path_, 0, FolderLength(path_));
  temporary_.append("ranzo32-");
  AppendDecimal(temporary_, ProcessId());
  temporary_.append(".stream.tmp");
  file_ = CreateNew(temporary_);
  failed_ = file_ == nullptr;
}

StreamFile::~StreamFile() { Discard(); }

void StreamFile::Write(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
}

void StreamFile::Discard() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(temporary_.c_str());
}

bool StreamFile::Commit() {
  if (file_ == nullptr) return false;
  const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!failed_ && flushed && closed && !LeaveAlone(path_) && MoveOver(temporary_, path_)) return true;
  std::remove(temporary_.c_str());
  return false;
}

}  // namespace ranzo
