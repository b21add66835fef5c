#include "notation/ki2.h"

#include <cstring>
#include <string_view>

#include "common/sjis.h"
#include "notation/notation.h"
#include "notation/words.h"
#include "shogi/movegen.h"

namespace ranzo::notation {

using namespace shogi;  // the squares, pieces and moves of the rules engine

namespace {

struct Words {
  Vertical vertical;
  Horizontal horizontal;
};

// A piece that could go to the destination: where it stands, as the words see it.
struct Origin {
  Square from;
  Vertical vertical;
  int rightness;  // larger the farther right as the mover sees the board
  int side;       // of the destination's file: 1 right, 0 on it, -1 left
  bool straight;  // one square straight forward
  bool ahead;     // straight forward, any distance
};

// One origin per direction a piece can come from.
constexpr int kMaxOrigins = 16;

struct Origins {
  Origin at[kMaxOrigins];
  int size = 0;
};

Vertical VerticalOf(Side us, Square from, Square to) {
  const int a = FarRank(us, RankOf(from)), b = FarRank(us, RankOf(to));
  return b < a ? kUp : b > a ? kBack : kSideways;
}

// Towards file 1 for the attacker, towards file 9 for the defender.
int Rightness(Side us, Square s) { return us == kAttacker ? -FileOf(s) : FileOf(s); }

Origin MakeOrigin(Side us, Square from, Square to) {
  const bool ahead = FileOf(from) == FileOf(to) && VerticalOf(us, from, to) == kUp;
  const bool straight = ahead && (RankOf(from) - RankOf(to) == 1 || RankOf(to) - RankOf(from) == 1);
  const int r = Rightness(us, from), d = Rightness(us, to);
  return {from, VerticalOf(us, from, to), r, r > d ? 1 : r < d ? -1 : 0, straight, ahead};
}

// Whether a piece of code of the side to move stands on the board other than on except.
bool AnotherOnBoard(const Position& pos, int code, Square except) {
  const Cell own = MakeCell(pos.ToMove(), code);
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) {
      const Square s = MakeSquare(file, rank);
      if (s != except && pos.At(s) == own) return true;
    }
  return false;
}

// The squares from which a piece of code of the side to move can go to to, as
// the pieces move: a pinned piece too, which KI2 readers count.
void FindOrigins(const Position& pos, int code, Square to, Origins& origins) {
  MoveList list;
  GeneratePieceMovesTo(pos, to, list);
  for (const Move& m : list) {
    if (m.IsDrop() || m.to != to || m.piece != code) continue;
    bool seen = false;
    for (int i = 0; i < origins.size && !seen; ++i) seen = origins.at[i].from == m.from;
    if (!seen && origins.size < kMaxOrigins)
      origins.at[origins.size++] = MakeOrigin(pos.ToMove(), m.from, to);
  }
}

bool Fits(const Origin& o, Words w) {
  if (w.vertical != kNoVertical && o.vertical != w.vertical) return false;
  return w.horizontal != kStraight || o.ahead;
}

// Whether 右 (sign 1) or 左 (sign -1) names the mover among the others that
// fit the same vertical word: it comes from that side of the destination and
// none of the others does. A 龍 or 馬 on the destination's file counts as
// coming from the side away from the other one.
bool SideNames(const Origins& origins, const Origin& mover, Words w, int sign, bool dragonOrHorse) {
  if (mover.side == -sign || (mover.side == 0 && !dragonOrHorse)) return false;
  for (int i = 0; i < origins.size; ++i) {
    const Origin& o = origins.at[i];
    if (o.from == mover.from || !Fits(o, w)) continue;
    if (o.side == sign || sign * (mover.rightness - o.rightness) <= 0) return false;
  }
  return true;
}

// Whether the words leave the mover alone.
bool Single(const Origins& origins, const Origin& mover, Words w, bool dragonOrHorse) {
  if (w.horizontal == kRight || w.horizontal == kLeft)
    return SideNames(origins, mover, w, w.horizontal == kRight ? 1 : -1, dragonOrHorse);
  for (int i = 0; i < origins.size; ++i) {
    const Origin& o = origins.at[i];
    if (o.from != mover.from && Fits(o, w)) return false;
  }
  return true;
}

// Whether the mover alone, of the pieces the vertical word of w fits, stands
// farthest right (sign 1) or left (sign -1).
bool Farthest(const Origins& origins, const Origin& mover, Words w, int sign) {
  for (int i = 0; i < origins.size; ++i) {
    const Origin& o = origins.at[i];
    if (o.from != mover.from && Fits(o, w) && sign * (mover.rightness - o.rightness) <= 0) return false;
  }
  return true;
}

// The words that name the mover alone, tried in the order of the notation.
// Where none do (a side with two kings, or three 龍 or 馬 round one square),
// unique is false and the words are the fewest that pick the mover as the
// piece farthest right or left, if any do.
Words ChooseWords(const Origins& origins, const Origin& mover, bool dragonOrHorse, bool& unique) {
  const Words vertical{mover.vertical, kNoHorizontal};
  const Words right{kNoVertical, kRight}, left{kNoVertical, kLeft};
  const Words rightVertical{mover.vertical, kRight}, leftVertical{mover.vertical, kLeft};
  const Words straight{kNoVertical, kStraight};
  Words tries[6];
  int n = 0;
  const auto add = [&](Words w) { tries[n++] = w; };
  add(vertical);
  if (!dragonOrHorse && mover.straight) add(straight);
  add(right);
  add(left);
  add(rightVertical);
  add(leftVertical);
  if (dragonOrHorse && mover.ahead) add(straight);  // the middle one of three coming up
  unique = true;
  for (int i = 0; i < n; ++i)
    if (Single(origins, mover, tries[i], dragonOrHorse)) return tries[i];
  unique = false;
  for (const Words w : {right, left, rightVertical, leftVertical})
    if (Farthest(origins, mover, w, w.horizontal == kRight ? 1 : -1)) return w;
  return vertical;
}

class Out {
 public:
  explicit Out(char* out) : out_(out) {}
  Out& Put(std::string_view s) {
    std::memcpy(out_ + n_, s.data(), s.size());
    n_ += s.size();
    return *this;
  }
  Out& Put(char c) {
    out_[n_++] = c;
    return *this;
  }
  std::size_t Size() const { return n_; }

 private:
  char* out_;
  std::size_t n_ = 0;
};

void PutSquare(Out& out, Square to, Square previous, SquareStyle style) {
  if (to == previous) {
    out.Put(sjis::kSame);
  } else if (style == SquareStyle::kAscii) {
    out.Put(static_cast<char>('0' + FileOf(to))).Put(static_cast<char>('0' + RankOf(to)));
  } else {
    out.Put(sjis::kWideDigits[FileOf(to)]).Put(sjis::kKanjiNumerals[RankOf(to)]);
  }
}

void PutPiece(Out& out, int code) {
  if (code >= kLance + kPromoted && code <= kSilver + kPromoted)
    out.Put(sjis::kPromote).Put(sjis::kPieceNames[code - kPromoted]);
  else
    out.Put(sjis::kPieceNames[code]);
}

void PutWords(Out& out, Words w) {
  if (w.horizontal == kRight) out.Put(sjis::kRight);
  if (w.horizontal == kLeft) out.Put(sjis::kLeft);
  if (w.horizontal == kStraight) out.Put(sjis::kStraight);
  if (w.vertical == kUp) out.Put(sjis::kUp);
  if (w.vertical == kBack) out.Put(sjis::kBack);
  if (w.vertical == kSideways) out.Put(sjis::kSideways);
}

}  // namespace

Ki2Text WriteKi2Move(const Position& pos, const Move& move, Square previous, SquareStyle style,
                     char* buffer) {
  const Side us = pos.ToMove();
  Out out(buffer);
  PutSquare(out, move.to, previous, style);
  bool unique = true;
  if (move.IsDrop()) {
    PutPiece(out, move.piece);
    if (AnotherOnBoard(pos, move.piece, kNoSquare)) {
      Origins origins;
      FindOrigins(pos, move.piece, move.to, origins);
      if (origins.size > 0) out.Put(sjis::kDrop);
    }
    return {out.Size(), true};
  }
  const int code = CodeOf(pos.At(move.from));
  PutPiece(out, code);
  bool words = false;
  if (AnotherOnBoard(pos, code, move.from)) {
    Origins origins;
    FindOrigins(pos, code, move.to, origins);
    if (origins.size > 1) {
      const bool dragonOrHorse = code == kBishop + kPromoted || code == kRook + kPromoted;
      PutWords(out, ChooseWords(origins, MakeOrigin(us, move.from, move.to), dragonOrHorse, unique));
      words = true;
    }
  }
  if (move.promote)
    out.Put(sjis::kPromote);
  else if (CanPromote(code) && (InPromotionZone(us, move.from) || InPromotionZone(us, move.to)))
    out.Put(sjis::kNoPromote);
  // More pieces of a kind than a set holds can leave the words short of one
  // piece for a KI2 reader: it says so.
  if (words && unique) {
    const Resolution back = ResolveMove(pos, std::string_view(buffer, out.Size()), previous, Notation::kKi2);
    unique = back.status == ResolveStatus::kOk && back.move == move;
  }
  return {out.Size(), unique};
}

}  // namespace ranzo::notation
