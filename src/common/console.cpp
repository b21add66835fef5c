#include "common/console.h"

namespace ranzo {

void AppendDecimal(std::string& out, long long value, int minDigits) {
  char digits[24];
  int n = 0;
  // Work on the magnitude as unsigned so that the lowest value cannot overflow.
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out.push_back('-');
  for (int i = n; i < minDigits - (value < 0 ? 1 : 0); ++i) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

Console& Console::PutInt(long long value) {
  std::string text;
  AppendDecimal(text, value);
  Write(text);
  return *this;
}

void StdioConsole::Write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) failed_ = true;
}

void StdioConsole::Sync() {
  if (std::fflush(stream_) != 0) failed_ = true;
}

bool StdioConsole::Finish() {
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) failed_ = true;
  return !failed_;
}

SpillConsole::~SpillConsole() {
  if (spill_ != nullptr) std::fclose(spill_);
}

void SpillConsole::Write(std::string_view bytes) {
  if (spilled_ == 0 && text_.size() + bytes.size() <= bound_) {
    text_.append(bytes);
    return;
  }
  if (spill_ == nullptr) spill_ = std::tmpfile();
  if (spilled_ == 0 && spill_ == nullptr) {
    text_.append(bytes);  // no temporary file: the text stays in memory, as it must go out
  } else if (!tail_.empty() || spill_ == nullptr ||
             std::fwrite(bytes.data(), 1, bytes.size(), spill_) != bytes.size()) {
    tail_.append(bytes);  // the file failed part way: what follows it waits in memory
  } else {
    spilled_ += bytes.size();
  }
}

void SpillConsole::Clear() {
  text_.clear();
  tail_.clear();
  if (spill_ != nullptr) std::rewind(spill_);
  spilled_ = 0;
}

void SpillConsole::CopyTo(Console& console) {
  console.Put(text_);
  if (spilled_ > 0) {
    std::fflush(spill_);
    std::rewind(spill_);
    char buffer[1 << 16];
    for (std::size_t left = spilled_; left > 0;) {
      const std::size_t n = std::fread(buffer, 1, left < sizeof buffer ? left : sizeof buffer, spill_);
      if (n == 0) break;
      console.Write(std::string_view(buffer, n));
      left -= n;
    }
  }
  console.Put(tail_);
}
}  // namespace ranzo
