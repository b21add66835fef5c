#include "common/console.h"

#include "common/utf8.h"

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
  if (spilled_ == 0 && chunk_.empty() && tail_.empty() && text_.size() + bytes.size() <= bound_) {
    text_.append(bytes);
    return;
  }
  if (failed_) {
    tail_.append(bytes);
    return;
  }
  chunk_.append(bytes);
  if (chunk_.size() >= bound_) Spill();
}

// The chunk goes to the file in one unbuffered write, so that a failure is
// seen at once and no byte of it hides in a buffer to be lost at a flush.
void SpillConsole::Spill() {
  if (spill_ == nullptr) {
    spill_ = std::tmpfile();
    if (spill_ != nullptr) std::setvbuf(spill_, nullptr, _IONBF, 0);
  }
  if (spill_ == nullptr && spilled_ == 0 && tail_.empty()) {
    text_.append(chunk_);  // no temporary file: the text stays in memory, as it must go out
  } else if (spill_ == nullptr || std::fwrite(chunk_.data(), 1, chunk_.size(), spill_) != chunk_.size()) {
    failed_ = true;  // the file failed: it holds what it held before, the rest waits here
    tail_.append(chunk_);
  } else {
    spilled_ += chunk_.size();
  }
  chunk_.clear();
}

void SpillConsole::Clear() {
  text_.clear();
  chunk_.clear();
  tail_.clear();
  if (spill_ != nullptr) std::rewind(spill_);
  spilled_ = 0;
  failed_ = false;
}

void SpillConsole::CopyTo(Console& console) {
  console.Put(text_);
  if (spilled_ > 0) {
    bool read = std::fflush(spill_) == 0 && std::fseek(spill_, 0, SEEK_SET) == 0;
    char buffer[1 << 16];
    for (std::size_t left = spilled_; read && left > 0;) {
      const std::size_t n = std::fread(buffer, 1, left < sizeof buffer ? left : sizeof buffer, spill_);
      if (n == 0) read = false;
      console.Write(std::string_view(buffer, n));
      left -= n;
    }
    if (!read) {
      console.Lost();
      std::clearerr(spill_);
    }
  }
  console.Put(chunk_);
  console.Put(tail_);
  if (failed_) console.Lost();
}
void Utf8Console::Write(std::string_view bytes) {
  pending_.append(bytes);
  const std::size_t end = pending_.rfind('\n');
  if (end == std::string::npos) return;
  target_.Put(ShiftJisToUtf8(std::string_view(pending_).substr(0, end + 1), nullptr));
  pending_.erase(0, end + 1);
}

void Utf8Console::Flush() {
  if (pending_.empty()) return;
  target_.Put(ShiftJisToUtf8(pending_, nullptr));
  pending_.clear();
}

ShownConsole::~ShownConsole() {
  try {
    utf8_.Flush();
  } catch (...) {
  }
}

}  // namespace ranzo
