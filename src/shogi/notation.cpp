#include "shogi/notation.h"

#include "common/sjis.h"
#include "shogi/movegen.h"

namespace ranzo::shogi {

namespace {

enum Group { kPromotion, kDropGroup, kVertical, kHorizontal, kGroupCount };
enum Word { kNone, kYes, kNo, kUp, kBack, kSideways, kRight, kLeft, kStraight };

struct WordName {
  std::string_view bytes;
  Group group;
  Word word;
};

const WordName kWords[] = {
    {sjis::kPromote, kPromotion, kYes},        {sjis::kOldNoPromote, kPromotion, kNo},
    {sjis::kNoPromote, kPromotion, kNo},       {sjis::kDrop, kDropGroup, kYes},
    {sjis::kOldDrop, kDropGroup, kYes},        {sjis::kUp, kVertical, kUp},
    {sjis::kForward, kVertical, kUp},          {sjis::kBack, kVertical, kBack},
    {sjis::kOldBack, kVertical, kBack},        {sjis::kSideways, kVertical, kSideways},
    {sjis::kRight, kHorizontal, kRight},       {sjis::kLeft, kHorizontal, kLeft},
    {sjis::kStraight, kHorizontal, kStraight},
};

// What the text says.
struct Written {
  bool same = false;  // 同
  Square to = kNoSquare;
  int piece = kNoPiece;
  Word words[kGroupCount] = {};
};

bool StartsWith(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }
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

ResolveStatus ReadWords(std::string_view text, Written& w) {
  while (!text.empty()) {
    const WordName* found = nullptr;
    for (const WordName& name : kWords) {
      if (StartsWith(text, name.bytes)) {
        found = &name;
        break;
      }
    }
    if (found == nullptr) return ResolveStatus::kUnknownWord;
    if (w.words[found->group] != kNone) return ResolveStatus::kConflictingWords;
    w.words[found->group] = found->word;
    text.remove_prefix(found->bytes.size());
  }
  return ResolveStatus::kOk;
}

ResolveStatus Read(std::string_view text, Square previous, Written& w) {
  if (const ResolveStatus s = ReadSquare(text, previous, w); s != ResolveStatus::kOk) return s;
  w.piece = ReadPiece(text);
  if (w.piece == kNoPiece) return ResolveStatus::kUnknownPiece;
  return ReadWords(text, w);
}

bool FitsVertical(Side us, const Move& m, Word word) {
  if (word == kNone) return true;
  if (m.IsDrop()) return false;
  const int from = FarRank(us, RankOf(m.from)), to = FarRank(us, RankOf(m.to));
  return word == kUp ? to < from : word == kBack ? to > from : to == from;
}

bool FitsStraight(Side us, const Move& m, Word word) {
  return word != kStraight || (!m.IsDrop() && FileOf(m.from) == FileOf(m.to) && FitsVertical(us, m, kUp));
}

// Larger the farther right the piece stands as the mover sees the board:
// towards file 1 for the attacker, towards file 9 for the defender.
int Rightness(Side us, Square s) { return us == kAttacker ? -FileOf(s) : FileOf(s); }

// 右 and 左 pick among the pieces that fit the other words.
void KeepSide(Side us, Word word, MoveList& list) {
  if (word != kRight && word != kLeft) return;
  list.Filter([](const Move& m) { return !m.IsDrop(); });
  if (list.Size() == 0) return;
  int best = Rightness(us, list[0].from);
  for (const Move& m : list) {
    const int r = Rightness(us, m.from);
    if (word == kRight ? r > best : r < best) best = r;
  }
  list.Filter([&](const Move& m) { return Rightness(us, m.from) == best; });
}

bool FitsPromotion(const Move& m, Word word) { return word == kNone || m.promote == (word == kYes); }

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

// The old notation leaves out the 成 of an attacker's recapture in the zone
// by a rook, a bishop or a pawn, and by a lance on rank 2.
bool RulePromotes(Side us, const Written& w) {
  if (us != kAttacker || !w.same) return false;
  const int rank = RankOf(w.to);
  return ((w.piece == kRook || w.piece == kBishop || w.piece == kPawn) && rank <= 3) ||
         (w.piece == kLance && rank == 2);
}

Resolution Fail(ResolveStatus status, int matches = 0) { return {status, Move{}, Implicit::kNo, matches}; }

// One origin is left: the move with or without promotion.
Resolution Choose(Side us, const Written& w, const MoveList& list) {
  const Move* promoting = nullptr;
  const Move* plain = nullptr;
  for (const Move& m : list) (m.promote ? promoting : plain) = &m;
  if (promoting != nullptr && plain != nullptr) {
    const bool promote = RulePromotes(us, w);
    return {ResolveStatus::kOk, promote ? *promoting : *plain, Implicit::kChoice, 1};
  }
  const Move& m = promoting != nullptr ? *promoting : *plain;
  const bool forced = m.promote && w.words[kPromotion] == kNone;
  return {ResolveStatus::kOk, m, forced ? Implicit::kForced : Implicit::kNo, 1};
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool AtEnding(std::string_view text) {
  return text.empty() || text[0] == '/' || text[0] == '\0' || IsLineEnd(text[0]) ||
         StartsWith(text, sjis::kMa) || StartsWith(text, sjis::kBelow);
}

bool AtMoveStart(std::string_view text) {
  return IsDigit1To9(text[0]) || StartsWith(text, sjis::kSame) || AtStandardSquare(text);
}

// A Japanese character is two bytes, anything else one.
std::size_t UnitLength(std::string_view text) {
  return static_cast<unsigned char>(text[0]) >= 0x80 && text.size() >= 2 ? 2 : 1;
}

}  // namespace

Resolution ResolveMove(const Position& pos, std::string_view text, Square previous) {
  Written w;
  if (const ResolveStatus s = Read(text, previous, w); s != ResolveStatus::kOk) return Fail(s);
  const Side us = pos.ToMove();
  MoveList list;
  GenerateMovesTo(pos, w.to, list);
  list.Filter([&](const Move& m) { return m.piece == w.piece; });
  bool onBoard = false;
  for (const Move& m : list) onBoard = onBoard || !m.IsDrop();
  const bool drop = w.words[kDropGroup] == kYes;
  list.Filter([&](const Move& m) { return drop ? m.IsDrop() : !onBoard || !m.IsDrop(); });
  list.Filter([&](const Move& m) {
    return FitsVertical(us, m, w.words[kVertical]) && FitsStraight(us, m, w.words[kHorizontal]);
  });
  KeepSide(us, w.words[kHorizontal], list);
  list.Filter([&](const Move& m) { return FitsPromotion(m, w.words[kPromotion]); });
  const int origins = CountOrigins(list);
  if (origins == 0) return Fail(ResolveStatus::kNoMove);
  if (origins > 1) return Fail(ResolveStatus::kAmbiguous, origins);
  return Choose(us, w, list);
}

std::size_t MoveTextLength(std::string_view text) {
  if (AtEnding(text)) return 0;
  // A square's two bytes go together, whatever the second is.
  std::size_t n = IsDigit1To9(text[0]) && text.size() >= 2 && static_cast<unsigned char>(text[1]) < 0x80
                      ? 2
                      : UnitLength(text);
  while (n < text.size() && !AtEnding(text.substr(n)) && !AtMoveStart(text.substr(n)))
    n += UnitLength(text.substr(n));
  return n;
}

SequenceResult ResolveSequence(Position& pos, std::string_view text, Square& previous, SequenceMove* out,
                               int capacity) {
  SequenceResult result{0, ResolveStatus::kOk, 0};
  while (result.count < capacity) {
    const std::string_view rest = text.substr(result.consumed);
    const std::size_t n = MoveTextLength(rest);
    if (n == 0) break;
    const Resolution r = ResolveMove(pos, rest.substr(0, n), previous);
    out[result.count++] = {r, result.consumed, n};
    if (r.status != ResolveStatus::kOk) {
      result.status = r.status;
      break;
    }
    pos.Play(r.move);
    previous = r.move.to;
    result.consumed += n;
  }
  return result;
}

}  // namespace ranzo::shogi
