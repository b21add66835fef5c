// The file-system floor of a conversion run: writes the problem files of a
// finished run, held in memory beforehand, with nothing else to do.
//   floor once   REFERENCE_DIR OUT_DIR   one create-write-close per file
//   floor reopen REFERENCE_DIR OUT_DIR   the body at once, then every solution
//                                        line through its own append-mode open
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct File {
  std::string name;
  std::string bytes;
  std::size_t bodySize;  // where the solution lines begin
};

// The body ends behind the trailer block: the lines after the attacker's hand
// line that begin with "*", up to the first move line.
std::size_t BodySize(const std::string& bytes) {
  static const std::string kAttackerHand =
      "\x90\xE6\x8E\xE8\x82\xCC\x8E\x9D\x8B\xEE\x81\x46";                      // 先手の持駒：
  static const std::string kNoSolution = "*\x8E\xE8\x8F\x87\x82\xC8\x82\xB5";  // *手順なし
  std::size_t at = bytes.find(kAttackerHand);
  if (at == std::string::npos) return bytes.size();
  at = bytes.find('\n', at) + 1;
  while (at < bytes.size() && bytes[at] == '*' && bytes.compare(at, kNoSolution.size(), kNoSolution) != 0)
    at = bytes.find('\n', at) + 1;
  return at;
}

bool Write(const std::string& path, const char* mode, const char* data, std::size_t n) {
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (f == nullptr) return false;
  std::setvbuf(f, nullptr, _IONBF, 0);  // straight to one write(2), as the converter does
  const bool ok = std::fwrite(data, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "once") != 0 && std::strcmp(argv[1], "reopen") != 0)) {
    std::fprintf(stderr, "usage: floor once|reopen REFERENCE_DIR OUT_DIR\n");
    return 2;
  }
  const bool reopen = std::strcmp(argv[1], "reopen") == 0;
  std::vector<File> files;
  for (const auto& entry : fs::directory_iterator(argv[2])) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 4 ||
        (name.compare(name.size() - 4, 4, ".KI2") != 0 && name.compare(name.size() - 4, 4, ".BOD") != 0))
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    const std::size_t body = BodySize(bytes);
    files.push_back({std::string(argv[3]) + "/" + name, std::move(bytes), body});
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.name < b.name; });

  // Only the writing is timed: the bytes were in memory before it began.
  const auto start = std::chrono::steady_clock::now();
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  for (const File& f : files) {
    const std::size_t first = reopen ? f.bodySize : f.bytes.size();
    if (!Write(f.name, "wb", f.bytes.data(), first)) return 1;
    for (std::size_t at = first; at < f.bytes.size();) {
      const std::size_t end = f.bytes.find('\n', at) + 1;
      if (!Write(f.name, "ab", f.bytes.data() + at, end - at)) return 1;
      at = end;
    }
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  const auto cpu = [](const rusage& r) {
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  };
  // Wall time, then the processor time (user and system) of the writing.
  std::printf("%zu files %.6f s %.6f cpu\n", files.size(), seconds.count(), cpu(after) - cpu(before));
  return 0;
}
