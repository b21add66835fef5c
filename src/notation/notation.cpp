#include "notation/notation.h"

#include "common/chars.h"
#include "common/sjis.h"
#include "notation/words.h"
#include "shogi/movegen.h"

namespace ranzo::notation {

using namespace shogi;  // the squares, pieces and moves of the rules engine

namespace {

// What the text says.
struct Written {
  bool same = false;  // 同
  Square to = kNoSquare;
  int piece = kNoPiece;
  Vertical vertical = kNoVertical;
  Horizontal horizontal = kNoHorizontal;
  Promotion promotion = kNoPromotionWord;
  bool drop = false;
};

bool IsDigit1To9(char c) { return c >= '1' && c <= '9'; }

// The number 1 to 9 that text starts with, named as in names (the full-width
// digits of a standard square's file, the kanji numerals of its rank), or 0.
template <std::size_t N>
int NumberAt(std::string_view text, const std::string_view (&names)[N]) {
  for (int n = 1; n <= 9; ++n)
    if (StartsWith(text, names[n])) return n;
  return 0;
}

// "２四": a full-width file digit and a kanji rank, 4 bytes.
bool AtStandardSquare(std::string_view text) {
  return NumberAt(text, sjis::kWideDigits) != 0 && NumberAt(text.substr(2), sjis::kKanjiNumerals) != 0;
}

ResolveStatus ReadSquare(std::string_view& text, Square previous, Written& w) {
  if (StartsWith(text, sjis::kSame)) {
    text.remove_prefix(sjis::kSame.size());
    if (StartsWith(text, sjis::kWideSpace)) text.remove_prefix(sjis::kWideSpace.size());
    if (previous == kNoSquare) return ResolveStatus::kNoPreviousMove;
    w.same = true;
    w.to = previous;
    return ResolveStatus::kOk;
  }
  if (AtStandardSquare(text)) {
    w.to = MakeSquare(NumberAt(text, sjis::kWideDigits), NumberAt(text.substr(2), sjis::kKanjiNumerals));
    text.remove_prefix(4);
    return ResolveStatus::kOk;
  }
  if (text.size() < 2 || !IsDigit1To9(text[0]) || !IsDigit1To9(text[1])) return ResolveStatus::kBadSquare;
  w.to = MakeSquare(text[0] - '0', text[1] - '0');
  text.remove_prefix(2);
  return ResolveStatus::kOk;
}

// The piece names are those of the board diagram, two others, and the
// two-character names of the promoted lance, knight and silver.
int ReadPiece(std::string_view& text) {
  if (StartsWith(text, sjis::kPromote)) {
    for (int kind = kLance; kind <= kSilver; ++kind) {
      if (StartsWith(text.substr(sjis::kPromote.size()), sjis::kPieceNames[kind])) {
        text.remove_prefix(sjis::kPromote.size() + sjis::kPieceNames[kind].size());
        return kind + kPromoted;
      }
    }
  }
  const auto take = [&text](std::string_view name, int code) -> int {
    if (!StartsWith(text, name)) return kNoPiece;
    text.remove_prefix(name.size());
    return code;
  };
  // 金 is found as code 5 before the entry of code 13, which names no piece.
  for (int code = kPawn; code <= kRook + kPromoted; ++code)
    if (const int found = take(sjis::kPieceNames[code], code)) return found;
  if (const int found = take(sjis::kKingOther, kKing)) return found;
  return take(sjis::kDragonOther, kRook + kPromoted);
}

// A word of a group sets its slot once.
template <typename T>
ResolveStatus Set(T& slot, T value) {
  if (slot != T{}) return ResolveStatus::kConflictingWords;
  slot = value;
  return ResolveStatus::kOk;
}

// The old notation: words in any order, at most one of each group.
ResolveStatus ReadNArchWords(std::string_view text, Written& w) {
  struct Word {
    std::string_view bytes;
    Vertical vertical;
    Horizontal horizontal;
    Promotion promotion;
    bool drop;
  };
  static constexpr Word kWords[] = {
      {sjis::kPromote, kNoVertical, kNoHorizontal, kPromotes, false},
      {sjis::kOldNoPromote, kNoVertical, kNoHorizontal, kStaysUnpromoted, false},
      {sjis::kNoPromote, kNoVertical, kNoHorizontal, kStaysUnpromoted, false},
      {sjis::kDrop, kNoVertical, kNoHorizontal, kNoPromotionWord, true},
      {sjis::kOldDrop, kNoVertical, kNoHorizontal, kNoPromotionWord, true},
      {sjis::kUp, kUp, kNoHorizontal, kNoPromotionWord, false},
      {sjis::kForward, kUp, kNoHorizontal, kNoPromotionWord, false},
      {sjis::kBack, kBack, kNoHorizontal, kNoPromotionWord, false},
      {sjis::kOldBack, kBack, kNoHorizontal, kNoPromotionWord, false},
      {sjis::kSideways, kSideways, kNoHorizontal, kNoPromotionWord, false},
      {sjis::kRight, kNoVertical, kRight, kNoPromotionWord, false},
      {sjis::kLeft, kNoVertical, kLeft, kNoPromotionWord, false},
      {sjis::kStraight, kNoVertical, kStraight, kNoPromotionWord, false},
  };
  while (!text.empty()) {
    const Word* found = nullptr;
    for (const Word& word : kWords) {
      if (StartsWith(text, word.bytes)) {
        found = &word;
        break;
      }
    }
    if (found == nullptr) return ResolveStatus::kUnknownWord;
    ResolveStatus s = ResolveStatus::kOk;
    if (found->vertical != kNoVertical) s = Set(w.vertical, found->vertical);
    if (found->horizontal != kNoHorizontal) s = Set(w.horizontal, found->horizontal);
    if (found->promotion != kNoPromotionWord) s = Set(w.promotion, found->promotion);
    if (found->drop) s = w.drop ? ResolveStatus::kConflictingWords : (w.drop = true, ResolveStatus::kOk);
    if (s != ResolveStatus::kOk) return s;
    text.remove_prefix(found->bytes.size());
  }
  return ResolveStatus::kOk;
}

// KI2: [右 左 直] [上 引 寄] [成 不成 打], in that order.
ResolveStatus ReadKi2Words(std::string_view text, Written& w) {
  const auto take = [&text](std::string_view word) {
    if (!StartsWith(text, word)) return false;
    text.remove_prefix(word.size());
    return true;
  };
  if (take(sjis::kRight))
    w.horizontal = kRight;
  else if (take(sjis::kLeft))
    w.horizontal = kLeft;
  else if (take(sjis::kStraight))
    w.horizontal = kStraight;
  if (take(sjis::kUp))
    w.vertical = kUp;
  else if (take(sjis::kBack))
    w.vertical = kBack;
  else if (take(sjis::kSideways))
    w.vertical = kSideways;
  if (take(sjis::kPromote))
    w.promotion = kPromotes;
  else if (take(sjis::kNoPromote))
    w.promotion = kStaysUnpromoted;
  else if (take(sjis::kDrop))
    w.drop = true;
  return text.empty() ? ResolveStatus::kOk : ResolveStatus::kUnknownWord;
}

ResolveStatus Read(std::string_view text, Square previous, Notation notation, Written& w) {
  if (const ResolveStatus s = ReadSquare(text, previous, w); s != ResolveStatus::kOk) return s;
  w.piece = ReadPiece(text);
  if (w.piece == kNoPiece) return ResolveStatus::kUnknownPiece;
  return notation == Notation::kKi2 ? ReadKi2Words(text, w) : ReadNArchWords(text, w);
}

bool FitsVertical(Side us, const Move& m, Vertical word) {
  if (word == kNoVertical) return true;
  if (m.IsDrop()) return false;
  const int from = FarRank(us, RankOf(m.from)), to = FarRank(us, RankOf(m.to));
  return word == kUp ? to < from : word == kBack ? to > from : to == from;
}

bool FitsStraight(Side us, const Move& m, Horizontal word) {
  return word != kStraight || (!m.IsDrop() && FileOf(m.from) == FileOf(m.to) && FitsVertical(us, m, kUp));
}

// Larger the farther right the piece stands as the mover sees the board:
// towards file 1 for the attacker, towards file 9 for the defender.
int Rightness(Side us, Square s) { return us == kAttacker ? -FileOf(s) : FileOf(s); }

// Drops all come from the hand: one origin.
int CountOrigins(const MoveList& list) {
  int n = 0;
  for (int i = 0; i < list.Size(); ++i) {
    bool seen = false;
    for (int j = 0; j < i && !seen; ++j) seen = list[j].from == list[i].from;
    if (!seen) ++n;
  }
  return n;
}

// The old notation: 右 and 左 pick, among the pieces that fit the other
// words, the one standing farthest right or left.
void KeepFarthest(Side us, Horizontal word, MoveList& list) {
  list.Filter([](const Move& m) { return !m.IsDrop(); });
  if (list.Size() == 0) return;
  int best = Rightness(us, list[0].from);
  for (const Move& m : list) {
    const int r = Rightness(us, m.from);
    if (word == kRight ? r > best : r < best) best = r;
  }
  list.Filter([&](const Move& m) { return Rightness(us, m.from) == best; });
}

// KI2: 右 is a piece coming from the right of the destination's file, 左 from
// the left. A 龍 or 馬 may also stand on the file; of two left that way, the
// one on the file is the other word's.
void KeepSide(Side us, Horizontal word, bool dragonOrHorse, MoveList& list) {
  const int want = word == kRight ? 1 : -1;
  const auto side = [us](const Move& m) {
    const int d = Rightness(us, m.from) - Rightness(us, m.to);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
  };
  list.Filter(
      [&](const Move& m) { return !m.IsDrop() && (dragonOrHorse ? side(m) != -want : side(m) == want); });
  if (dragonOrHorse && CountOrigins(list) == 2) list.Filter([&](const Move& m) { return side(m) != 0; });
}

// In KI2 a move without 成 does not promote.
bool FitsPromotion(const Move& m, Promotion word, Notation notation) {
  if (word == kNoPromotionWord) return notation == Notation::kNArch || !m.promote;
  return m.promote == (word == kPromotes);
}

Resolution Fail(ResolveStatus status) { return {status, Move{}, Implicit::kNo}; }

// One origin is left: the move with or without promotion.
Resolution Choose(Side us, const Written& w, const MoveList& list) {
  const Move* promoting = nullptr;
  const Move* plain = nullptr;
  for (const Move& m : list) (m.promote ? promoting : plain) = &m;
  if (promoting != nullptr && plain != nullptr) {
    const bool promote = us == kAttacker && w.same && OldRulePromotes(w.piece, RankOf(w.to));
    return {ResolveStatus::kOk, promote ? *promoting : *plain, Implicit::kChoice};
  }
  const Move& m = promoting != nullptr ? *promoting : *plain;
  const bool forced = m.promote && w.promotion == kNoPromotionWord;
  return {ResolveStatus::kOk, m, forced ? Implicit::kForced : Implicit::kNo};
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool AtEnding(std::string_view text) {
  return text.empty() || text[0] == '/' || text[0] == '\0' || IsLineEnd(text[0]) ||
         StartsWith(text, sjis::kMa) || StartsWith(text, sjis::kBelow);
}

bool AtMoveStart(std::string_view text) {
  return IsDigit1To9(text[0]) || StartsWith(text, sjis::kSame) || AtStandardSquare(text);
}

}  // namespace

Resolution ResolveMove(const Position& pos, std::string_view text, Square previous, Notation notation) {
  Written w;
  if (const ResolveStatus s = Read(text, previous, notation, w); s != ResolveStatus::kOk) return Fail(s);
  const Side us = pos.ToMove();
  const bool ki2 = notation == Notation::kKi2;
  MoveList list;
  // KI2 readers tell the pieces apart as they stand, a pinned one too: the
  // words must leave one of them, and its move must then be legal.
  if (ki2)
    GeneratePieceMovesTo(pos, w.to, list);
  else
    GenerateMovesTo(pos, w.to, list);
  list.Filter([&](const Move& m) { return m.piece == w.piece; });
  bool onBoard = false;
  for (const Move& m : list) onBoard = onBoard || !m.IsDrop();
  list.Filter([&](const Move& m) { return w.drop ? m.IsDrop() : !onBoard || !m.IsDrop(); });
  list.Filter(
      [&](const Move& m) { return FitsVertical(us, m, w.vertical) && FitsStraight(us, m, w.horizontal); });
  if (w.horizontal == kRight || w.horizontal == kLeft) {
    if (ki2)
      KeepSide(us, w.horizontal, w.piece == kBishop + kPromoted || w.piece == kRook + kPromoted, list);
    else
      KeepFarthest(us, w.horizontal, list);
  }
  list.Filter([&](const Move& m) { return FitsPromotion(m, w.promotion, notation); });
  const int origins = CountOrigins(list);
  if (origins == 0) return Fail(ResolveStatus::kNoMove);
  if (origins > 1) return Fail(ResolveStatus::kAmbiguous);
  const Resolution r = Choose(us, w, list);
  if (ki2 && !IsLegal(pos, r.move)) return Fail(ResolveStatus::kNoMove);
  return r;
}

std::size_t MoveTextLength(std::string_view text) {
  if (AtEnding(text)) return 0;
  // A square's two bytes go together, whatever the second is.
  std::size_t n = IsDigit1To9(text[0]) && text.size() >= 2 && static_cast<unsigned char>(text[1]) < 0x80
                      ? 2
                      : CharLength(text);
  while (n < text.size() && !AtEnding(text.substr(n)) && !AtMoveStart(text.substr(n)))
    n += CharLength(text, n);
  return n;
}

bool StartsMove(std::string_view text) { return !text.empty() && AtMoveStart(text); }

std::size_t TextBeforeEnding(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && !AtEnding(text.substr(n))) n += CharLength(text, n);
  return n;
}

}  // namespace ranzo::notation
