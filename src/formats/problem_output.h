// What --format, --sfen-list and --encoding=utf-8 make of the problems: the
// files of today's formats from the resolved moves, the SFEN list, and the
// UTF-8 form of every file and name. Without them a problem's bytes pass
// through untouched.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "formats/game.h"
#include "problem/problem.h"
#include "solution/replay.h"

namespace ranzo::formats {

// --format: the problem files' format.
enum class Format {
  kKi2,  // the old KI2 and BOD files
  kKif,
  kCsa,
  kJkf,
};

struct OutputSettings {
  Format format = Format::kKi2;
  bool sfenList = false;  // --sfen-list: every problem's position and moves in <prefix>.sfen
  bool utf8 = false;      // --encoding=utf-8: files and their names in UTF-8
};

class ProblemOutput {
 public:
  explicit ProblemOutput(const OutputSettings& settings) : settings_(settings) {}

  // ".KI2", ".kif", ".ki2u", …
  std::string_view Extension(bool withSolutions) const;

  // The file's name as it goes to the file system; shown keeps the
  // Shift_JIS name for the console where the two differ, else is cleared.
  void FileName(std::string& name, std::string& shown, int number, Console& console) const;

  // Replaces bytes (the old file, CR LF) by the file of the chosen format and
  // encoding, adds the problem's SFEN line, and warns of bytes that are no
  // Shift_JIS. solutionText: the solution lines as written, "\n" line ends.
  // game: the problem and its resolved moves, needed with a format of
  // today's or the SFEN list.
  void EndProblem(const Problem& problem, int number, std::string_view solutionText, const Game* game,
                  std::string& bytes, Console& console);

  // Writes <baseName>.sfen; 0, or -1 when it could not be written.
  int Finish(const std::string& baseName, Console& console);

 private:
  // "文字コード 0003：作者に…" when text holds bytes that are no Shift_JIS.
  void WarnInvalid(int number, std::string_view field, std::string_view text, Console& console) const;
  void Warn(int number, std::string_view field, Console& console) const;

  OutputSettings settings_;
  std::string text_;
  std::string sfen_;  // the SFEN list so far, CR LF
};

// The resolved moves of the line replay has just played into game; where one
// does not resolve, the end of the problem's moves, said on the console as
// --exact says it, unless said (--exact has said it of the same move).
void AddResolvedMoves(GameBuilder& game, const Replay& replay, int number, bool said, Console& console);

}  // namespace ranzo::formats
