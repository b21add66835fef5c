#include "output/stream_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <process.h>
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

// A regular file the user may not write stands at path: it is left alone, as
// the problem files' writer leaves it.
bool ReadOnlyAt(const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
#endif
}

}  // namespace

StreamFile::StreamFile(std::string path) : path_(std::move(path)) {
  temporary_.assign(path_, 0, FolderLength(path_));
  temporary_.append("ranzo32-");
  AppendDecimal(temporary_, ProcessId());
  temporary_.append(".stream.tmp");
  // "x": created new, failing where any name (a link too) stands.
  file_ = std::fopen(temporary_.c_str(), "wbx");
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
  std::error_code error;
  if (!failed_ && flushed && closed && !std::filesystem::is_directory(path_, error) && !ReadOnlyAt(path_)) {
    // Replaces a file or a link at the name, as rename does on every system.
    std::filesystem::rename(temporary_, path_, error);
    if (!error) return true;
  }
  std::remove(temporary_.c_str());
  return false;
}

}  // namespace ranzo
