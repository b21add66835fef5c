// What --format, --sfen-list and --encoding=utf-8 make of the problems: the
// files of today's formats from the resolved moves, the SFEN list, and the
// UTF-8 form of every file and name. Without them a problem's bytes pass
// through untouched.
#pragma once

#include <string>
#include <string_view>

#include "app/options.h"
#include "common/console.h"
#include "formats/game.h"
#include "problem/problem.h"

namespace ranzo {

class ProblemOutput {
 public:
  explicit ProblemOutput(const Options& options) : options_(options) {}

  // The moves are needed: a format of today or the SFEN list.
  bool NeedsMoves() const { return options_.format != Format::kKi2 || options_.sfenList; }
  formats::GameBuilder* Game() { return NeedsMoves() ? &game_ : nullptr; }

  // ".KI2", ".kif", ".ki2u", …
  std::string_view Extension(bool withSolutions) const;

  // The file's name as it goes to the file system; shown keeps the
  // Shift_JIS name for the console where the two differ, else is cleared.
  void FileName(std::string& name, std::string& shown, int number, Console& console) const;

  // Replaces bytes (the old file, CR LF) by the file of the chosen format and
  // encoding, adds the problem's SFEN line, and warns of bytes that are no
  // Shift_JIS. solutionText: the solution lines as written, "\n" line ends.
  void EndProblem(const Problem& problem, int number, std::string_view solutionText, std::string& bytes,
                  Console& console);

  // Writes <baseName>.sfen; 0, or -1 when it could not be written.
  int Finish(const std::string& baseName, Console& console);

 private:
  // "文字コード 0003：作者に…" when text holds bytes that are no Shift_JIS.
  void WarnInvalid(int number, std::string_view field, std::string_view text, Console& console) const;
  void Warn(int number, std::string_view field, Console& console) const;

  const Options& options_;
  formats::GameBuilder game_;
  std::string text_;
  std::string sfen_;  // the SFEN list so far, CR LF
};

}  // namespace ranzo
