/*
 * Turns each finished problem into the bytes of the chosen format and encoding, and gathers the
 * SFEN list of the run. EndProblem works in a fixed order: it adds the SFEN line, rebuilds the
 * bytes for a format other than KI2, converts them to UTF-8, then warns of texts that do not
 * convert. The list grows in sfen_ from problem to problem and is written by Finish, which
 * therefore has to come after the last EndProblem. AddResolvedMoves feeds a GameBuilder from a
 * replay, one solution line at a time.
 */
#include "formats/problem_output.h"

#include <algorithm>

#include "common/sjis.h"
#include "common/utf8.h"
#include "formats/formats.h"
#include "output/writer.h"

namespace ranzo::formats {

std::string_view ProblemOutput::Extension(bool withSolutions) const {
  switch (settings_.format) {
    case Format::kKi2:
      if (settings_.utf8) return withSolutions ? ".ki2u" : ".bodu";
      return withSolutions ? ".KI2" : ".BOD";
    case Format::kKif:
      return settings_.utf8 ? ".kifu" : ".kif";
    case Format::kCsa:
      return ".csa";
    case Format::kJkf:
      return ".jkf";
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return ".KI2";
}

void ProblemOutput::FileName(std::string& name, std::string& shown, int number, Console& console) const {
  shown.clear();
#ifdef _WIN32
  // The file system takes the names in Unicode already: the narrow calls read
  // them in the ANSI code page, which is Shift_JIS here.
  static_cast<void>(name), static_cast<void>(number), static_cast<void>(console);
#else
  if (!settings_.utf8) return;
  bool invalid = false;
  // The Shift_JIS name has to be saved before the next line overwrites it. An invalid name is
  // still converted and used; it only adds a warning.
  shown = name;
  name = ShiftJisToUtf8(name, &invalid);
  if (invalid) Warn(number, sjis::kFileNameField, console);
#endif
}

void ProblemOutput::WarnInvalid(int number, std::string_view field, std::string_view text,
                                Console& console) const {
  // The converted text is thrown away, as only the flag is wanted.
  bool invalid = false;
  ShiftJisToUtf8(text, &invalid);
  if (invalid) Warn(number, field, console);
}

void ProblemOutput::Warn(int number, std::string_view field, Console& console) const {
  std::string digits;
  AppendDecimal(digits, number, 4);
  console.Put(sjis::kEncodingPrefix)
      .Put(digits)
      .Put(sjis::kCheckColon)
      .Put(field)
      .Put(sjis::kEncodingInvalid);
}

namespace {

// The field's label without its "：".
std::string_view Field(std::string_view label) { return label.substr(0, label.size() - 2); }

template <std::size_t N>
std::string_view Text(const char (&field)[N]) {
  // A field that fills its array has no terminating NUL, so the search is bounded by N: in a
  // char[8], "AB" gives 2 bytes and eight characters without a NUL give 8.
  return {field, static_cast<std::size_t>(std::find(field, field + N, '\0') - field)};
}

}  // namespace

void ProblemOutput::EndProblem(const Problem& problem, int number, std::string_view solutionText,
                               const Game* game, std::string& bytes, Console& console) {
  // game is dereferenced here and by the writers below, so it may be null only for KI2 without the
  // SFEN list.
  if (settings_.sfenList) {
    WriteSfenLine(*game, sfen_);
    sfen_.append("\r\n");
  }
  if (settings_.format != Format::kKi2) {
    text_.clear();
    switch (settings_.format) {
      case Format::kKif:
        WriteKif(*game, text_);
        break;
      case Format::kCsa:
        WriteCsa(*game, settings_.utf8 ? "UTF-8" : "SHIFT_JIS", text_);
        break;
      // Only JKF is left here, KI2 being excluded by the condition around the switch.
      default:
        WriteJkf(*game, text_);
        break;
    }
    bytes.clear();
    AppendFileText(bytes, text_);
  }
  // WriteJkf already produces UTF-8, so its bytes must not be converted a second time. Its texts
  // did come from Shift_JIS, though, so they are checked even without the utf8 setting.
  const bool jkf = settings_.format == Format::kJkf;
  if (!settings_.utf8 && !jkf) return;
  if (!jkf) bytes = ShiftJisToUtf8(bytes, nullptr);
  // Each text the file holds, checked on its own, to name the one at fault.
  WarnInvalid(number, Field(sjis::kNumberLabel), problem.numberText, console);
  WarnInvalid(number, Field(sjis::kTitleLabel), Text(problem.title), console);
  WarnInvalid(number, Field(sjis::kAuthorLabel), Text(problem.author), console);
  WarnInvalid(number, Field(sjis::kMagazineLabel), Text(problem.magazine), console);
  // A fault in the page is reported under the magazine's label.
  WarnInvalid(number, Field(sjis::kMagazineLabel), Text(problem.page), console);
  WarnInvalid(number, Field(sjis::kDateLabel), Text(problem.date), console);
  WarnInvalid(number, Field(sjis::kSourceLabel), Text(problem.source), console);
  WarnInvalid(number, Field(sjis::kRemarksLabel), Text(problem.remarks), console);
  // The newer formats write moves from their resolved form, so the only source text to check is
  // that of the move that stopped them. KI2 files carry the solution lines themselves.
  if (game != nullptr && settings_.format != Format::kKi2)
    WarnInvalid(number, sjis::kSolutionField, game->stopText, console);
  else
    WarnInvalid(number, sjis::kSolutionField, solutionText, console);
}

int ProblemOutput::Finish(const std::string& baseName, Console& console) {
  if (!settings_.sfenList) return 0;
  std::string name = baseName + ".sfen";
  std::string shown;
  // The list belongs to no single problem, so a warning about its name carries number 0.
  FileName(name, shown, 0, console);
  SafeFileWriter writer;
  return WriteProblemFile(writer, name, sfen_, console, shown);
}

void AddResolvedMoves(GameBuilder& game, const Replay& replay, int number, bool said, Console& console) {
  // Numbering continues across lines: with 4 moves before this line, its first move is number 5.
  int moveNumber = replay.MovesBefore();
  for (const ReplayMove& m : replay.Line()) {
    ++moveNumber;
    if (m.Resolved()) {
      game.Add(m.played);
      continue;
    }
    // The stop is recorded before said is looked at, since said suppresses only the message and
    // the game needs the stop either way.
    game.Stop(moveNumber, m.text);
    if (said) return;
    std::string digits;
    AppendDecimal(digits, number, 4);
    console.Put(sjis::kExactPrefix).Put(digits).Put(sjis::kCheckColon).PutInt(moveNumber);
    console.Put(sjis::kCheckMoveNumber).Put(" ").Put(m.text).Put(sjis::kFormatUnresolved).Put("\n");
  }
}

}  // namespace ranzo::formats
