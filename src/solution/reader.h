// The solution file: its lines, kept in step with the problem numbers of the run.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/console.h"
#include "solution/translator.h"

namespace ranzo {

// Sees every solution line that a problem takes, and may replace what the
// translation wrote for it.
class SolutionLineHandler {
 public:
  virtual ~SolutionLineHandler() = default;
  // moveText: the line's move text as the translation left it; translated:
  // what the translation wrote for it. Returns the text to write, valid until
  // the next call.
  virtual std::string_view OnSolutionLine(std::string_view moveText, std::string_view translated,
                                          Console& console) = 0;
};

class SolutionReader {
 public:
  SolutionReader() = default;
  SolutionReader(const SolutionReader&) = delete;
  SolutionReader& operator=(const SolutionReader&) = delete;
  ~SolutionReader() { CloseSolutionFile(); }

  // Opens "<databaseName>.tjn"; false (with "…が読めません。") when it cannot be read.
  bool OpenSolutionFile(std::string_view databaseName, Console& console);

  // The line ends the lines are appended with: "\n", or the problem file's
  // own CR LF, so that the caller can append straight to the file's bytes.
  enum class LineEnds { kText, kFile };

  // Reads the lines of this problem, translates them and appends them, each
  // with its line end, to the text of its problem file.
  void AppendSolutionLines(int problemNumber, std::string& problemText, Console& console,
                           LineEnds ends = LineEnds::kText);

  void CloseSolutionFile();

  // A read error ended the file early (it was reported when it happened).
  bool ReadFailed() const { return readFailed_; }
  // Some problem took a solution line (a move text was translated for it).
  bool AnyLine() const { return anyLine_; }

  void SetHandler(SolutionLineHandler* handler) { handler_ = handler; }

  // For in-memory drivers: read lines from an open stream (not owned).
  void Attach(std::FILE* stream) { file_ = stream, owned_ = false; }

 private:
  static constexpr std::size_t kReadSize = std::size_t{1} << 16;

  bool ReadLine(Console& console);
  bool Refill(Console& console);
  void Take(const char* bytes, std::size_t n);

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string line_;       // the line, its line end included; its first kMaxSolutionLine bytes
  bool overlong_ = false;  // the line went on beyond those
  std::string read_;       // the bytes read from the file, from at_ to end_ not yet taken
  std::size_t at_ = 0, end_ = 0;
  bool pending_ = false;
  bool haveNumber_ = false;  // some line has begun with a number
  int lastNumber_ = 0;
  bool readFailed_ = false;
  bool anyLine_ = false;
  std::string path_;
  MoveTranslator translator_;
  SolutionLineHandler* handler_ = nullptr;
};

}  // namespace ranzo
