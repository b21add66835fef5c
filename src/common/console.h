// The console is a byte sink: every message of the run goes through one, so that
// a test can hold the exact bytes the program would print.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ranzo {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view bytes) = 0;

  Console& Put(std::string_view bytes) {
    Write(bytes);
    return *this;
  }
  Console& PutInt(long long value);
};

// Standard output through stdio's own buffering.
class StdioConsole final : public Console {
 public:
  explicit StdioConsole(std::FILE* stream) : stream_(stream) {}
  void Write(std::string_view bytes) override;

 private:
  std::FILE* stream_;
};

// Keeps everything written, for tests and in-memory drivers.
class StringConsole final : public Console {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// Appends the decimal digits of value to out, at least minDigits of them,
// zero-padded (as "%0*d" would).
void AppendDecimal(std::string& out, long long value, int minDigits = 1);

}  // namespace ranzo
