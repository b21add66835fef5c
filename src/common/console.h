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
  // Some bytes meant for this console were lost on their way (a temporary
  // file that failed): the console counts as failed.
  virtual void Lost() {}
  // Passes what has been written on (a stream's buffer to its file), so that a
  // log or a pipe never lags behind the run by more than one problem.
  virtual void Sync() {}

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
  void Lost() override { failed_ = true; }
  void Sync() override;
  // Flushes the stream; false when any write to it has failed.
  bool Finish();

 private:
  std::FILE* stream_;
  bool failed_ = false;
};

// What a problem prints behind a line that comes first: held in memory up to
// a bound, the rest in a temporary file, so that no problem's console text
// fills the memory. Every write and read of the file is checked: where the
// file fails (a full temporary folder), what it did not take waits in memory,
// and the console it is copied to is told (Lost).
class SpillConsole final : public Console {
 public:
  explicit SpillConsole(std::size_t bound = std::size_t{1} << 16) : bound_(bound) {}
  SpillConsole(const SpillConsole&) = delete;
  SpillConsole& operator=(const SpillConsole&) = delete;
  ~SpillConsole() override;

  void Write(std::string_view bytes) override;
  void Clear();
  // Everything, when nothing went to the file.
  bool Held() const { return spilled_ == 0 && chunk_.empty() && tail_.empty(); }
  const std::string& Text() const { return text_; }
  // Writes everything to console, in order; a failure of the file is said
  // to it.
  void CopyTo(Console& console);

 private:
  void Spill();

  std::size_t bound_;
  std::string text_;
  std::FILE* spill_ = nullptr;
  std::size_t spilled_ = 0;  // the bytes in the file, behind text_
  std::string chunk_;        // behind those, on its way to the file
  std::string tail_;         // behind those, where the file failed
  bool failed_ = false;      // a write of the file failed
};

// Keeps everything written, for tests and in-memory drivers.
class StringConsole final : public Console {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// A console that prints Shift_JIS text in UTF-8: whole lines are converted as
// they are completed, the rest at Flush.
class Utf8Console final : public Console {
 public:
  explicit Utf8Console(Console& target) : target_(target) {}
  void Write(std::string_view bytes) override;
  void Lost() override { target_.Lost(); }
  void Sync() override { target_.Sync(); }
  void Flush();

 private:
  Console& target_;
  std::string pending_;
};

// The console a program prints on: target itself, or where inUtf8 the same
// in UTF-8. An open line is printed when it goes, however the program ends;
// not while an allocation failure unwinds, which is reported on its own.
class ShownConsole {
 public:
  ShownConsole(Console& target, bool inUtf8) : utf8_(target), console_(inUtf8 ? utf8_ : target) {}
  ~ShownConsole();
  ShownConsole(const ShownConsole&) = delete;
  ShownConsole& operator=(const ShownConsole&) = delete;

  Console& Get() { return console_; }
  // The open line printed and the target synced: what another console
  // prints next comes after it.
  void Sync() {
    utf8_.Flush();
    console_.Sync();
  }

 private:
  Utf8Console utf8_;
  Console& console_;
};

// Appends the decimal digits of value to out, at least minDigits of them,
// zero-padded (as "%0*d" would).
void AppendDecimal(std::string& out, long long value, int minDigits = 1);

}  // namespace ranzo
