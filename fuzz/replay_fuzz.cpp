// A record (the first 330 bytes) and its solution lines (the rest, one move
// text a line at '\n'). The lines are replayed on the record's position, and
// read through the solution reader with the options' handler. Besides crashes
// it checks:
// - every move the replay resolves is legal, goes where its text says, and
//   keeps the text's drop and no-promotion words;
// - the KI2 text of that move, and of every other legal move to its square,
//   in both square styles, names it again in both notations, unless the
//   writer says no words can (only where the mover has more pieces of a kind
//   than a set holds);
// - the replay stops where it says: nothing on a position that cannot be set
//   up, nothing behind a move that does not resolve, the whole text otherwise;
// - --check changes no byte of the file and no console line of the reader,
//   and prints one line of its own.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/conversion.h"
#include "common/chars.h"
#include "common/sjis.h"
#include "notation/ki2.h"
#include "notation/notation.h"
#include "problem/problem.h"
#include "property.h"
#include "shogi/movegen.h"
#include "solution/reader.h"
#include "solution/replay.h"
#include "solution/setup.h"

using namespace ranzo;
using notation::Notation;
using notation::SquareStyle;
using shogi::Move;
using shogi::Position;
using shogi::Square;

namespace {

// "1 " in front and "\r\n" behind keep a line within the reader's 999 bytes.
constexpr std::size_t kMaxLineText = 995;

bool Contains(const shogi::MoveList& list, const Move& m) {
  return std::find(list.begin(), list.end(), m) != list.end();
}

// Whether text holds word at a character boundary.
bool HasWord(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i))
    if (At(text, i, word)) return true;
  return false;
}

template <std::size_t N>
int IndexOf(std::string_view two, const std::string_view (&names)[N]) {
  for (int n = 1; n <= 9; ++n)
    if (two == names[n]) return n;
  return 0;
}

// The square a move text begins with, read here on its own terms.
Square NamedSquare(std::string_view text, Square previous) {
  if (text.substr(0, 2) == sjis::kSame) return previous;
  if (text.size() >= 2 && text[0] >= '1' && text[0] <= '9' && text[1] >= '1' && text[1] <= '9')
    return shogi::MakeSquare(text[0] - '0', text[1] - '0');
  if (text.size() >= 4) {
    const int file = IndexOf(text.substr(0, 2), sjis::kWideDigits);
    const int rank = IndexOf(text.substr(2, 2), sjis::kKanjiNumerals);
    if (file != 0 && rank != 0) return shogi::MakeSquare(file, rank);
  }
  return shogi::kNoSquare;
}

// More pieces of one kind on the side's board than a set holds: only there
// may the KI2 words fail to name a move.
bool MoreThanASet(const Position& pos, shogi::Side side) {
  static constexpr int kSet[9] = {0, 18, 4, 4, 4, 4, 2, 2, 1};
  int count[9] = {};
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) {
      const shogi::Cell c = pos.At(shogi::MakeSquare(file, rank));
      if (!shogi::IsPiece(c) || shogi::SideOf(c) != side) continue;
      const int code = shogi::CodeOf(c);
      ++count[code == shogi::kKing ? 8 : code & 7];
    }
  for (int k = 1; k <= 8; ++k)
    if (count[k] > kSet[k]) return true;
  return false;
}

void CheckKi2RoundTrip(const Position& pos, const Move& move, Square previous, SquareStyle style,
                       const std::string_view* replayText) {
  char text[notation::kMaxKi2MoveLength];
  const notation::Ki2Text written = notation::WriteKi2Move(pos, move, previous, style, text);
  const std::string_view ki2(text, written.length);
  Check(written.length > 0);
  // One move, read whole by the rewriter and the checker.
  Check(notation::MoveTextLength(ki2) == ki2.size() && notation::TextBeforeEnding(ki2) == ki2.size());
  if (replayText != nullptr) Check(ki2 == *replayText);
  if (!written.unique) {
    Check(MoreThanASet(pos, pos.ToMove()));
    return;
  }
  for (const Notation notation : {Notation::kKi2, Notation::kNArch}) {
    const notation::Resolution back = notation::ResolveMove(pos, ki2, previous, notation);
    Check(back.status == notation::ResolveStatus::kOk && back.move == move);
    // A KI2 text says every promotion; nothing is left to the old rule.
    Check(back.implicit == notation::Implicit::kNo);
  }
}

// replayKi2: the KI2 text the replay wrote for the move, or null.
void CheckResolvedMove(const Position& pos, std::string_view text, const notation::Resolution& resolution,
                       Square previous, const std::string_view* replayKi2) {
  const Move& move = resolution.move;
  shogi::MoveList legal;
  shogi::GenerateMoves(pos, legal);
  Check(Contains(legal, move));
  Check(move.to == NamedSquare(text, previous));
  if (HasWord(text, sjis::kDrop) || HasWord(text, sjis::kOldDrop)) Check(move.IsDrop());
  if (HasWord(text, sjis::kNoPromote) || HasWord(text, sjis::kOldNoPromote)) Check(!move.promote);
  switch (resolution.implicit) {
    case notation::Implicit::kForced:
      Check(move.promote && !Contains(legal, Move{move.from, move.to, move.piece, false}));
      break;
    case notation::Implicit::kChoice:
      Check(Contains(legal, Move{move.from, move.to, move.piece, !move.promote}));
      break;
    case notation::Implicit::kNo:
      break;
  }
  CheckKi2RoundTrip(pos, move, previous, SquareStyle::kStandard, replayKi2);
  // The words must also tell apart every other move to that square.
  shogi::MoveList rivals;
  shogi::GenerateMovesTo(pos, move.to, rivals);
  for (const Move& rival : rivals) {
    Check(Contains(legal, rival));
    CheckKi2RoundTrip(pos, rival, previous, SquareStyle::kAscii, nullptr);
    if (!(rival == move)) CheckKi2RoundTrip(pos, rival, previous, SquareStyle::kStandard, nullptr);
  }
}

// A position the replay refuses is built all the same: two kings a side, more
// pieces than a set. The old notation's moves are resolved and played on it
// here, so that the KI2 text is tried where its words may fail.
void CheckRefusedPosition(Position pos, const std::vector<std::string_view>& lines) {
  Square previous = shogi::kNoSquare;
  for (std::string_view line : lines) {
    for (std::size_t n; (n = notation::MoveTextLength(line)) != 0; line.remove_prefix(n)) {
      const std::string_view text = line.substr(0, n);
      const notation::Resolution r = notation::ResolveMove(pos, text, previous);
      if (r.status != notation::ResolveStatus::kOk) return;
      CheckResolvedMove(pos, text, r, previous, nullptr);
      pos.Play(r.move);
      previous = r.move.to;
    }
  }
}

void CheckReplay(const Problem& problem, const std::vector<std::string_view>& lines) {
  Replay replay({.ki2 = true});
  replay.Begin(problem);
  Position pos;
  const SetupStatus setup = SetUpPosition(problem, pos);
  bool stopped = setup != SetupStatus::kOk;
  Square previous = shogi::kNoSquare;
  int moves = 0;
  for (const std::string_view line : lines) {
    replay.PlayLine(line);
    Check(replay.MovesBefore() == moves);
    const std::vector<ReplayMove>& played = replay.Line();
    if (stopped) Check(played.empty());
    std::size_t offset = 0;
    for (const ReplayMove& m : played) {
      Check(!stopped);
      // The moves are the line's text in order, each a piece of its own.
      Check(!m.text.empty() && m.text.data() == line.data() + offset);
      offset += m.text.size();
      ++moves;
      if (!m.Resolved()) {
        Check(&m == &played.back());
        stopped = true;
        break;
      }
      std::string standard;
      m.played.AppendKi2(standard, SquareStyle::kStandard);
      const std::string_view ki2 = standard;
      CheckResolvedMove(pos, m.text, m.resolution, previous, &ki2);
      pos.Play(m.resolution.move);
      previous = m.resolution.move.to;
    }
    if (!stopped) Check(offset == notation::TextBeforeEnding(line));
    Check(replay.Stopped() == stopped);
  }
  if (setup != SetupStatus::kOk) CheckRefusedPosition(pos, lines);
}

struct Output {
  std::string text;
  std::string console;
};

// The lines of problem 1 as the reader appends them to its file, through
// handler when there is one.
Output ReadSolution(std::string& file, const Problem& problem, SolutionLines* handler) {
  Output out;
  std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
  if (stream == nullptr) std::abort();
  {
    SolutionReader reader;
    reader.Attach(stream);
    reader.SetHandler(handler);
    if (handler != nullptr) handler->BeginProblem(problem, 1);
    StringConsole console;
    reader.AppendSolutionLines(1, out.text, console);
    out.console = std::move(console.text);
  }
  std::fclose(stream);
  return out;
}

// The same lines read without --check and with it, on top of options.
void CheckOptions(const Problem& problem, const std::vector<std::string_view>& lines, Options options) {
  std::string file;
  for (const std::string_view line : lines) file.append("1 ").append(line).append("\r\n");

  SolutionLines plainLines(options);
  const bool any = options.exact || options.standard;
  const Output plain = ReadSolution(file, problem, any ? &plainLines : nullptr);
  options.check = true;
  SolutionLines checked(options);
  const Output check = ReadSolution(file, problem, &checked);
  Check(check.text == plain.text && check.console == plain.console);
  // The problem's line of the check: one, behind the reader's own.
  StringConsole verdict;
  if (const std::optional<CheckVerdict> v = checked.Checker()->EndProblem()) PrintCheckLine(verdict, *v);
  const std::string head = std::string(sjis::kCheckPrefix) + "0001";
  Check(verdict.text.compare(0, head.size(), head) == 0 && verdict.text.back() == '\n' &&
        std::count(verdict.text.begin(), verdict.text.end(), '\n') == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ProblemRecord record;
  record.fill(' ');
  std::memcpy(record.data(), data, std::min(size, record.size()));
  static Problem problem;
  StringConsole console;
  DecodeProblemRecord(record, "fuzz", 1, problem, console);

  std::vector<std::string_view> lines;
  if (size > record.size()) {
    std::string_view rest(reinterpret_cast<const char*>(data) + record.size(), size - record.size());
    for (;;) {
      const std::size_t end = rest.find('\n');
      lines.push_back(rest.substr(0, std::min(end, kMaxLineText)));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  CheckReplay(problem, lines);
  // The record's last bytes are never decoded: the last one picks the options
  // under test, so that one input costs two reads of the lines, not eight.
  const int pick = record[record.size() - 1] & 3;
  if (!lines.empty())
    CheckOptions(problem, lines, Options{.exact = (pick & 1) != 0, .standard = (pick & 2) != 0});
  return 0;
}
