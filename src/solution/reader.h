// The solution file: its lines, kept in step with the problem numbers of the run.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/console.h"
#include "solution/translator.h"

namespace ranzo {

// Sees every solution line that a problem takes, as it is translated.
class SolutionLineObserver {
 public:
  virtual ~SolutionLineObserver() = default;
  // moveText: the line's move text as the translation left it; translated:
  // what the translation wrote for it.
  virtual void OnSolutionLine(std::string_view moveText, std::string_view translated) = 0;
};

// May replace what the translation wrote for a line, before it is written.
class SolutionLineRewriter {
 public:
  virtual ~SolutionLineRewriter() = default;
  // The text to write; valid until the next call.
  virtual std::string_view Rewrite(std::string_view moveText, std::string_view translated,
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

  // Reads the lines of this problem, translates them and appends them, each
  // with its line end, to the text of its problem file.
  void AppendSolutionLines(int problemNumber, std::string& problemText, Console& console);

  void CloseSolutionFile();

  bool IsOpen() const { return file_ != nullptr; }
  // A read error ended the file early (it was reported when it happened).
  bool ReadFailed() const { return readFailed_; }

  void SetObserver(SolutionLineObserver* observer) { observer_ = observer; }
  void SetRewriter(SolutionLineRewriter* rewriter) { rewriter_ = rewriter; }

  // For in-memory drivers: read lines from an open stream (not owned).
  void Attach(std::FILE* stream) { file_ = stream, owned_ = false; }

 private:
  static constexpr int kLineBuffer = 1000;

  bool ReadLine(Console& console);

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  char line_[kLineBuffer] = {};
  bool pending_ = false;
  bool haveNumber_ = false;  // some line has begun with a number
  int lastNumber_ = 0;
  bool readFailed_ = false;
  std::string path_;
  MoveTranslator translator_;
  SolutionLineObserver* observer_ = nullptr;
  SolutionLineRewriter* rewriter_ = nullptr;
};

}  // namespace ranzo
