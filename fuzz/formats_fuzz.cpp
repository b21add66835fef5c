// A record (the first 330 bytes) and its solution lines (the rest, one move
// text a line at '\n'), replayed as --format and --sfen-list replay them, and
// the game written in every format. Besides crashes it checks:
// - the SFEN line reads back (ReadSfen) to the start position, written the
//   same again, and its USI moves parse on it to the very moves, in order
//   (where no count in hand is beyond the reader's 99);
// - the KIF file holds one numbered line per move, each with the move's
//   origin or 打, then 詰み where the game says mate, and one line per header
//   item: no field's bytes make a line of their own;
// - every CSA line is one the format knows, with one move line per move;
// - the JKF text is UTF-8 on one line, strings and brackets balanced.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/sjis.h"
#include "formats/formats.h"
#include "problem/problem.h"
#include "property.h"
#include "shogi/usi.h"
#include "solution/replay.h"

using namespace ranzo;

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
    lines.push_back(text.substr(0, end));
  Check(text.empty());  // every line ended
  return lines;
}

void CheckSfen(const formats::Game& game) {
  std::string line;
  formats::WriteSfenLine(game, line);
  Check(line.compare(0, 5, "sfen ") == 0 && line.find('\n') == std::string::npos);
  const std::size_t movesAt = line.find(" moves");
  const std::string position = line.substr(5, movesAt == std::string::npos ? std::string::npos : movesAt - 5);
  // A damaged record can hold more pieces in hand than SFEN readers count.
  for (const shogi::Side side : {shogi::kAttacker, shogi::kDefender})
    for (int kind = shogi::kPawn; kind <= shogi::kRook; ++kind)
      if (game.start.HandCount(side, kind) > 99) return;
  shogi::Position pos;
  Check(shogi::ReadSfen(position, pos).empty());
  Check(shogi::WriteSfen(pos) == position && position == shogi::WriteSfen(game.start));
  std::string_view rest =
      movesAt == std::string::npos ? std::string_view() : std::string_view(line).substr(movesAt + 6);
  Check((movesAt == std::string::npos) == game.moves.empty());
  for (const formats::GameMove& m : game.moves) {
    Check(!rest.empty() && rest[0] == ' ');
    rest.remove_prefix(1);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    shogi::Move parsed;
    Check(shogi::ParseUsiMove(pos, rest.substr(0, end), parsed) && parsed == m.move);
    pos.Play(parsed);
    rest.remove_prefix(end);
  }
  Check(rest.empty());
}

void CheckKif(const formats::Game& game) {
  std::string text;
  formats::WriteKif(game, text);
  const std::vector<std::string_view> lines = Lines(text);
  const std::size_t items = formats::HeaderItems(*game.problem).size();
  // Header items, two hand lines, the diagram (column line, 2 frames, 9 ranks), the moves' header.
  Check(lines.size() >= items + 2 + 12 + 1 &&
        lines[items + 14] == sjis::kKifMovesHeader.substr(0, sjis::kKifMovesHeader.size() - 1));
  std::size_t at = items + 15;
  for (std::size_t i = 0; i < game.moves.size(); ++i, ++at) {
    Check(at < lines.size());
    const std::string_view l = lines[at];
    std::string number = std::to_string(i + 1);
    number.insert(0, number.size() < 4 ? 4 - number.size() : 0, ' ');
    Check(l.compare(0, 5, number + " ") == 0);
    const formats::GameMove& m = game.moves[i];
    if (m.move.IsDrop()) {
      Check(l.size() >= 2 && l.substr(l.size() - 2) == sjis::kDrop);
    } else {
      const char origin[] = {'(', static_cast<char>('0' + shogi::FileOf(m.move.from)),
                             static_cast<char>('0' + shogi::RankOf(m.move.from)), ')'};
      Check(l.size() >= 4 && l.substr(l.size() - 4) == std::string_view(origin, 4));
    }
  }
  if (game.mate) {
    Check(at + 2 == lines.size() && lines[at].substr(5) == sjis::kMateWord);
  } else {
    Check(at + (game.stopMove != 0 ? 1 : 0) == lines.size());
  }
}

bool IsCsaLine(std::string_view l) {
  const auto pieceAt = [&](std::size_t i) {
    return i + 2 <= l.size() && l[i] >= 'A' && l[i] <= 'Z' && l[i + 1] >= 'A' && l[i + 1] <= 'Z';
  };
  const auto digit = [&](std::size_t i) { return i < l.size() && l[i] >= '0' && l[i] <= '9'; };
  if (l.empty()) return false;
  if (l[0] == '\'' || l == "V2.2" || l == "+" || l == "%TSUMI") return true;
  if (l[0] == 'P' && l.size() == 29 && l[1] >= '1' && l[1] <= '9') {
    for (std::size_t i = 2; i < l.size(); i += 3)
      if (l.substr(i, 3) != " * " && !((l[i] == '+' || l[i] == '-') && pieceAt(i + 1))) return false;
    return true;
  }
  if (l.size() >= 2 && l[0] == 'P' && (l[1] == '+' || l[1] == '-')) {
    if ((l.size() - 2) % 4 != 0) return false;
    for (std::size_t i = 2; i < l.size(); i += 4)
      if (l.substr(i, 2) != "00" || !pieceAt(i + 2)) return false;
    return true;
  }
  return l.size() == 7 && (l[0] == '+' || l[0] == '-') && digit(1) && digit(2) && digit(3) && digit(4) &&
         pieceAt(5);
}

void CheckCsa(const formats::Game& game) {
  std::string text;
  formats::WriteCsa(game, "SHIFT_JIS", text);
  std::size_t moves = 0;
  bool turn = false;
  for (const std::string_view l : Lines(text)) {
    Check(IsCsaLine(l));
    if (l == "+")
      turn = true;
    else if (turn && l.size() == 7 && l[0] != '\'')
      ++moves;
  }
  Check(turn && moves == game.moves.size());
}

void CheckJkf(const formats::Game& game) {
  std::string text;
  formats::WriteJkf(game, text);
  Check(!text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1);
  std::vector<char> open;
  bool inString = false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    Check(c >= 0x20);
    // UTF-8: a lead byte and its continuation bytes.
    if (c >= 0x80) {
      const int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      Check(c >= 0xC2 && c < 0xF5);
      for (int k = 1; k <= n; ++k)
        Check(i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80);
      i += n;
      continue;
    }
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '{' || c == '[')
      open.push_back(static_cast<char>(c));
    else if (c == '}')
      Check(!open.empty() && open.back() == '{'), open.pop_back();
    else if (c == ']')
      Check(!open.empty() && open.back() == '['), open.pop_back();
  }
  Check(!inString && open.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ProblemRecord record;
  record.fill(' ');
  std::memcpy(record.data(), data, std::min(size, record.size()));
  static Problem problem;
  StringConsole console;
  DecodeProblemRecord(record, "fuzz", 1, problem, console);

  // As SolutionLines feeds the game: the resolved moves, then the one that stops it.
  static Replay replay({.ki2 = true});
  static formats::GameBuilder builder;
  replay.Begin(problem);
  builder.Begin(problem, replay.Start());
  std::string_view rest =
      size > record.size()
          ? std::string_view(reinterpret_cast<const char*>(data) + record.size(), size - record.size())
          : std::string_view();
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    replay.PlayLine(rest.substr(0, std::min<std::size_t>(end, 995)));
    int number = replay.MovesBefore();
    for (const ReplayMove& m : replay.Line()) {
      ++number;
      if (m.Resolved())
        builder.Add(m.played);
      else
        builder.Stop(number, m.text);
    }
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  builder.End(replay.Now());
  const formats::Game& game = builder.Finish();
  CheckSfen(game);
  CheckKif(game);
  CheckCsa(game);
  CheckJkf(game);
  return 0;
}
