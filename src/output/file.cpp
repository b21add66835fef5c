#include "output/file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <thread>

#include "common/chars.h"
#include "common/console.h"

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
#ifdef __linux__
#include <sched.h>
#endif

namespace ranzo {

namespace {

// What stands at a name: nothing, something to replace, something to leave.
enum class Name { kFree, kReplace, kLeave };

#ifdef _WIN32

// The folder ends at the last separator; the second byte of a character such
// as 表 is none (the file system reads names as Shift_JIS).
std::size_t FolderLength(const std::string& path) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < path.size(); i += CharLength(path, i))
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') end = i + 1;
  return end;
}

long ProcessId() { return _getpid(); }

int CreateNew(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const unsigned chunk = bytes.size() > (1u << 30) ? 1u << 30 : static_cast<unsigned>(bytes.size());
    const int n = _write(fd, bytes.data(), chunk);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool Close(int fd) { return _close(fd) == 0; }

// A name for the wide calls, which alone take names beyond MAX_PATH (as
// _open does): the Shift_JIS bytes read in the ANSI code page, and a long
// name made whole and marked "\\?\" (where "/" is no separator).
std::wstring Wide(const std::string& path) {
  const int n = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring name(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), name.data(), n);
  if (name.size() < MAX_PATH - 12) return name;
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD got = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  if (got == 0 || got >= size) return name;
  full.resize(got);
  for (wchar_t& c : full)
    if (c == L'/') c = L'\\';
  return full.rfind(L"\\\\", 0) == 0 ? full : L"\\\\?\\" + full;
}

void Remove(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

Name Probe(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Name::kFree;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0 ? Name::kReplace
                                                                                  : Name::kLeave;
}

// Fails where another program holds the file open: it is left alone.
bool Replace(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// Moves a whole file to a free name, never replacing; false with errno
// EEXIST where the name exists.
bool PlaceNew(const std::string& from, const std::string& to) {
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0) != 0) return true;
  const DWORD error = GetLastError();
  errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : EIO;
  return false;
}

#else

std::size_t FolderLength(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

long ProcessId() {
  static const long id = static_cast<long>(getpid());
  return id;
}

int CreateNew(const std::string& path) {
  int fd;
  do fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A failing close (a delayed write error) counts: the bytes are not on disk.
bool Close(int fd) { return close(fd) == 0; }
void Remove(const std::string& path) { unlink(path.c_str()); }

// A link (dangling or not), a pipe and the like are names to replace; a folder
// is not (the rename refuses it), nor a regular file the user may not write,
// as it never was. A file we may write, the usual case, costs one call.
// Another run may create the name between the two calls: then look again.
Name Probe(const std::string& path) {
  for (int look = 0; look < 3; ++look) {
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return Name::kReplace;
    const int error = errno;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return Name::kFree;
    if (S_ISLNK(st.st_mode) || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return Name::kReplace;
    if (error != ENOENT) return Name::kLeave;
  }
  return Name::kLeave;
}

bool Replace(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

// Moves a whole file to a free name; false with errno EEXIST where the name
// exists. A link never replaces; a file system without links (vfat) may
// still rename without replacing.
bool PlaceNew(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
#endif
  return false;
}

#endif

// Whether path holds a part of bytes, or all of them: a write of ours that
// failed. Another run may have put its own file at the name meanwhile, which
// stays. Read only after a failure.
bool HoldsPartOf(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string held(bytes.size() + 1, '\0');
  const std::size_t n = std::fread(held.data(), 1, held.size(), file);
  std::fclose(file);
  return n <= bytes.size() && bytes.substr(0, n) == std::string_view(held.data(), n);
}

// Writes bytes to a file just created as fd, and closes it; on failure what
// was written is removed.
bool Fill(int fd, const std::string& path, std::string_view bytes) {
  const bool written = WriteAll(fd, bytes);
  if (Close(fd) && written) return true;
  if (HoldsPartOf(path, bytes)) Remove(path);
  return false;
}

// The temporary file's name for path: "ranzo32-<pid>.tmp" in path's folder,
// "ranzo32-<pid>.<writer>.tmp" for the writers after the first, and
// "-<attempt>" before ".tmp" when that name is taken.
std::string TemporaryName(const std::string& path, long pid, int writer, int attempt) {
  std::string name = path.substr(0, FolderLength(path));
  name.append("ranzo32-");
  AppendDecimal(name, pid);
  if (writer > 0) name.push_back('.'), AppendDecimal(name, writer);
  if (attempt > 0) name.push_back('-'), AppendDecimal(name, attempt);
  return name.append(".tmp");
}

}  // namespace

// False with errno EEXIST where the name exists.
bool SafeFileWriter::WriteNew(const std::string& path, std::string_view bytes) {
#if !defined(_WIN32) && defined(O_TMPFILE)
  // The name appears only with every byte behind it: a kill between the
  // create and the write would otherwise leave an empty file there.
  while (unnamed_) {
    folder_.assign(path, 0, FolderLength(path));
    if (folder_.empty()) folder_.push_back('.');
    int fd;
    do fd = open(folder_.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL) return false;
      unnamed_ = false;  // a kernel or file system without unnamed files
      break;
    }
    if (!WriteAll(fd, bytes)) {
      Close(fd);
      return false;
    }
    // linkat through /proc needs no privilege, unlike AT_EMPTY_PATH.
    char link[32] = "/proc/self/fd/";
    *std::to_chars(link + 14, link + sizeof link - 1, fd).ptr = '\0';
    if (linkat(AT_FDCWD, link, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      const int error = errno;
      Close(fd);
      errno = error;
      if (error != ENOENT || access("/proc/self/fd", F_OK) == 0) return false;
      unnamed_ = false;  // no /proc
      break;
    }
    if (Close(fd)) return true;
    if (HoldsPartOf(path, bytes)) Remove(path);
    return false;
  }
#endif
  return WriteNamed(path, bytes, PlaceNew);
}

// The bytes go to this writer's temporary file, which then takes the name:
// a run killed part way leaves at most that file (which a later run, of
// another process number, never reads), never a part of a file at the name.
bool SafeFileWriter::WriteNamed(const std::string& path, std::string_view bytes,
                                bool (*place)(const std::string&, const std::string&)) {
  // A stale temporary file of a run that was killed may hold the name: try the next.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryName(path, ProcessId(), writer_, attempt);
    const int fd = CreateNew(temporary);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (!Fill(fd, temporary, bytes)) return false;
    if (place(temporary, path)) return true;
    const int error = errno;
    Remove(temporary);
    errno = error;
    return false;
  }
  errno = EIO;
  return false;
}

bool SafeFileWriter::Write(const std::string& path, std::string_view bytes) {
  if (!replacing_) {
    if (WriteNew(path, bytes)) return true;
    if (errno != EEXIST) return false;
    replacing_ = true;
  }
  switch (Probe(path)) {
    case Name::kLeave:
      return false;
    case Name::kFree:  // the folder holds no earlier files after all
      replacing_ = false;
      if (WriteNew(path, bytes)) return true;
      if (errno != EEXIST) return false;
      break;
    case Name::kReplace:
      break;
  }
  return WriteNamed(path, bytes, Replace);
}

// Two writers measured best where the run has two processors (more crowd out
// the reading thread), three where it has four or fifteen (four were slower
// on four, no faster on fifteen: the folder's lock bounds it). The processors
// the run may use count, not those of the machine.
int DefaultWriterCount() {
  unsigned processors = std::thread::hardware_concurrency();
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) processors = static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return processors <= 2 ? 2 : 3;
}

}  // namespace ranzo
