// The solution file: its lines, kept in step with the problem numbers of the run.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/console.h"
#include "solution/translator.h"

namespace ranzo {

class SolutionReader {
 public:
  SolutionReader() = default;
  SolutionReader(const SolutionReader&) = delete;
  SolutionReader& operator=(const SolutionReader&) = delete;
  ~SolutionReader() { CloseSolutionFile(); }

  // Opens "<databaseName>.tjn"; false (with "…が読めません。") when it cannot be read.
  bool OpenSolutionFile(std::string_view databaseName, Console& console);

  // Reads the lines of this problem, translates them and appends them to its
  // problem file. bodyWritten tells whether the problem file was reported
  // written; a line that then fails to reach it is reported once.
  void AppendSolutionLines(int problemNumber, const std::string& problemFile, bool bodyWritten,
                           Console& console);

  void CloseSolutionFile();

  bool IsOpen() const { return file_ != nullptr; }

  // For in-memory drivers: read lines from an open stream (not owned).
  void Attach(std::FILE* stream) { file_ = stream, owned_ = false; }

 private:
  static constexpr int kLineBuffer = 1000;

  bool ReadLine();
  void Append(const std::string& problemFile, std::string_view text);

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  char line_[kLineBuffer] = {};
  bool pending_ = false;
  bool haveNumber_ = false;  // some line has begun with a number
  int lastNumber_ = 0;
  bool appendFailed_ = false;
  std::string text_;  // one line for the file, reused
  MoveTranslator translator_;
};

}  // namespace ranzo
