#include "shogi/usi.h"

namespace ranzo::shogi {

namespace {

constexpr char kLetters[] = " PLNSGBRK";  // by piece code 1..8

int CodeOfLetter(char c) {
  const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  for (int code = kPawn; code <= kKing; ++code)
    if (kLetters[code] == upper) return code;
  return kNoPiece;
}

char Letter(Side s, int code) {
  const char c = kLetters[code];
  return s == kAttacker ? c : static_cast<char>(c - 'A' + 'a');
}

std::string_view NextField(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::size_t end = rest.find(' ');
  const std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  return field;
}

std::string ReadBoard(std::string_view board, Position& pos) {
  int rank = 1, file = 9;
  bool promoted = false;
  for (const char c : board) {
    if (c == '/') {
      if (file != 0 || promoted) return "rank " + std::to_string(rank) + " is not 9 squares";
      if (++rank > 9) return "more than 9 ranks";
      file = 9;
    } else if (c >= '1' && c <= '9') {
      if (promoted || (file -= c - '0') < 0)
        return "rank " + std::to_string(rank) + " is longer than 9 squares";
    } else if (c == '+') {
      if (promoted) return "\"++\"";
      promoted = true;
    } else {
      const int code = CodeOfLetter(c);
      if (code == kNoPiece) return std::string("no piece is called '") + c + "'";
      if (file < 1) return "rank " + std::to_string(rank) + " is longer than 9 squares";
      if (promoted && !CanPromote(code)) return std::string("'") + c + "' cannot be promoted";
      const Side side = c >= 'A' && c <= 'Z' ? kAttacker : kDefender;
      pos.Put(MakeSquare(file, rank), MakeCell(side, code + (promoted ? kPromoted : 0)));
      promoted = false;
      --file;
    }
  }
  if (rank != 9 || file != 0 || promoted) return "the board is not 9 by 9 squares";
  return {};
}

std::string ReadHands(std::string_view hands, Position& pos) {
  if (hands == "-") return {};
  int count = 0;
  for (const char c : hands) {
    if (c >= '0' && c <= '9') {
      count = 10 * count + (c - '0');
      if (count > 99) return "a count in hand above 99";
      continue;
    }
    const int code = CodeOfLetter(c);
    if (code < kPawn || code > kRook) return std::string("no piece in hand is called '") + c + "'";
    const Side side = c >= 'A' && c <= 'Z' ? kAttacker : kDefender;
    pos.SetHand(side, code, pos.HandCount(side, code) + (count == 0 ? 1 : count));
    count = 0;
  }
  if (count != 0 || hands.empty()) return "the hands end in a count";
  return {};
}

char FileChar(Square s) { return static_cast<char>('0' + FileOf(s)); }
char RankChar(Square s) { return static_cast<char>('a' + RankOf(s) - 1); }

bool ReadSquare(char file, char rank, Square& s) {
  if (file < '1' || file > '9' || rank < 'a' || rank > 'i') return false;
  s = MakeSquare(file - '0', rank - 'a' + 1);
  return true;
}

}  // namespace

std::string ReadSfen(std::string_view text, Position& pos) {
  pos = Position();
  std::string_view rest = text;
  std::string_view board = NextField(rest);
  if (board == "sfen") board = NextField(rest);
  if (board.empty()) return "no position";
  if (std::string error = ReadBoard(board, pos); !error.empty()) return error;
  const std::string_view side = NextField(rest);
  if (side != "b" && side != "w") return "the side to move is not b or w";
  pos.SetToMove(side == "b" ? kAttacker : kDefender);
  const std::string_view hands = NextField(rest);
  if (hands.empty()) return "no pieces in hand";
  return ReadHands(hands, pos);
}

std::string WriteSfen(const Position& pos) {
  std::string out;
  for (int rank = 1; rank <= 9; ++rank) {
    int empty = 0;
    for (int file = 9; file >= 1; --file) {
      const Cell c = pos.At(MakeSquare(file, rank));
      if (c == kEmpty) {
        ++empty;
        continue;
      }
      if (empty > 0) out += static_cast<char>('0' + empty);
      empty = 0;
      int code = CodeOf(c);
      if (code > kKing) {
        out += '+';
        code -= kPromoted;
      }
      out += Letter(SideOf(c), code);
    }
    if (empty > 0) out += static_cast<char>('0' + empty);
    if (rank < 9) out += '/';
  }
  out += pos.ToMove() == kAttacker ? " b " : " w ";
  bool any = false;
  for (const Side s : {kAttacker, kDefender}) {
    for (int code = kRook; code >= kPawn; --code) {  // the usual order: R B G S N L P
      const int n = pos.HandCount(s, code);
      if (n <= 0) continue;
      if (n > 1) out += std::to_string(n);
      out += Letter(s, code);
      any = true;
    }
  }
  if (!any) out += '-';
  out += " 1";
  return out;
}

std::string UsiMove(Move m) {
  std::string out;
  if (m.IsDrop()) {
    out += kLetters[m.piece];
    out += '*';
  } else {
    out += FileChar(m.from);
    out += RankChar(m.from);
  }
  out += FileChar(m.to);
  out += RankChar(m.to);
  if (m.promote) out += '+';
  return out;
}

bool ParseUsiMove(const Position& pos, std::string_view text, Move& m) {
  Square to = kNoSquare;
  if (text.size() == 4 && text[1] == '*') {
    const int code = CodeOfLetter(text[0]);
    if (text[0] < 'A' || text[0] > 'Z' || code < kPawn || code > kRook || !ReadSquare(text[2], text[3], to))
      return false;
    if (pos.HandCount(pos.ToMove(), code) <= 0 || pos.At(to) != kEmpty) return false;
    m = MakeDrop(to, code);
    return true;
  }
  if (text.size() != 4 && !(text.size() == 5 && text[4] == '+')) return false;
  Square from = kNoSquare;
  if (!ReadSquare(text[0], text[1], from) || !ReadSquare(text[2], text[3], to)) return false;
  const Cell c = pos.At(from);
  if (!IsPiece(c) || SideOf(c) != pos.ToMove()) return false;
  m = MakeBoardMove(from, to, CodeOf(c), text.size() == 5);
  return true;
}

}  // namespace ranzo::shogi
