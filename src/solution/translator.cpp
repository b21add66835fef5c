#include "solution/translator.h"

#include <cstring>

#include "common/sjis.h"
#include "notation/line.h"
#include "notation/notation.h"

namespace ranzo {

namespace {

constexpr int kMovesPerLine = 10;

bool IsDigit1To9(char c) { return c >= '1' && c <= '9'; }

// The scan over one move text: [begin, end) are its bytes, end its NUL.
class Scan {
 public:
  Scan(char* begin, char* end, char* out, shogi::Side& sideToMove, Console& console)
      : begin_(begin), end_(end), p_(begin), out_(out), side_(sideToMove), console_(console) {}

  // Returns the number of bytes written.
  std::size_t Run() {
    while (Step()) {
    }
    return static_cast<std::size_t>(w_ - out_);
  }

 private:
  bool At(std::string_view word) const { return At(p_, word); }
  bool At(const char* q, std::string_view word) const {
    return static_cast<std::size_t>(end_ - q) >= word.size() && std::memcmp(q, word.data(), word.size()) == 0;
  }
  // The unit that ends at q (the two bytes before it), if the text holds it.
  bool Before(const char* q, std::string_view unit) const { return q - begin_ >= 2 && At(q - 2, unit); }

  void Write(std::string_view bytes) {
    std::memcpy(w_, bytes.data(), bytes.size());
    w_ += bytes.size();
  }
  void Write(const char* from, std::size_t n) { Write(std::string_view(from, n)); }

  // One step of the scan; false when it ends.
  bool Step() {
    if (p_ == end_) return false;
    if (*p_ == '/') return false;
    if (At(sjis::kMa)) return Ending();
    if (At(sjis::kEscapeBelow)) {
      Write(sjis::kEndingEscapeBelow);
      return false;
    }
    if (end_ - p_ == 1) {  // a stray last byte: copied, and nothing behind it is read
      Write(p_, 1);
      return false;
    }
    if (IsDigit1To9(*p_)) {
      lastSquare_ = 10 * (p_[0] - '0') + (static_cast<signed char>(p_[1]) - '0');
      MoveStart(p_);
      p_ += 2;
      return true;
    }
    if (At(sjis::kSame)) {
      MoveStart(p_);
      p_ += 2;
      return true;
    }
    if (Rewrite(sjis::kNoPromoteUp, sjis::kUpNoPromote) ||
        Rewrite(sjis::kNoPromoteBack, sjis::kBackNoPromote) ||
        Rewrite(sjis::kOldNoPromoteUp, sjis::kUpNoPromote) ||
        Rewrite(sjis::kOldNoPromoteBack, sjis::kBackNoPromote) ||
        Rewrite(sjis::kOldNoPromoteDown, sjis::kBackNoPromote) ||
        Rewrite(sjis::kOldNoPromote, sjis::kNoPromote) || Rewrite(sjis::kOldDrop, sjis::kDrop) ||
        Rewrite(sjis::kOldBack, sjis::kBack))
      return true;
    if ((At(sjis::kForward) || At(sjis::kUp)) && Before(p_, sjis::kKnight)) {
      p_ += 2;  // 桂行 and 桂上 name the knight's only direction: dropped
      return true;
    }
    Write(p_, 2);
    p_ += 2;
    AutomaticPromotion();
    return true;
  }

  bool Rewrite(std::string_view from, std::string_view to) {
    if (!At(from)) return false;
    Write(to);
    p_ += from.size();
    return true;
  }

  void MoveStart(const char* unit) {
    if (moves_ != 0 && moves_ % kMovesPerLine == 0) Write("\n");
    ++moves_;
    Write(notation::TurnMark(side_, notation::SquareStyle::kAscii));
    side_ = shogi::Opponent(side_);
    Write(unit, 2);
  }

  // The old notation leaves out the 成 of an attacker's 同 by a rook, bishop
  // or pawn in the promotion zone (and by a lance on rank 2). The square is
  // the last one this line names: a 同 at the start of a line gets no 成.
  void AutomaticPromotion() {
    if (At(sjis::kPromote) || At(sjis::kOldNoPromote) || At(sjis::kNoPromote)) return;
    if (side_ != shogi::kDefender) return;
    const char* unit = p_ - 2;
    if (!Before(unit, sjis::kSame) || lastSquare_ == 0) return;
    const int piece = At(unit, sjis::kRook)     ? shogi::kRook
                      : At(unit, sjis::kBishop) ? shogi::kBishop
                      : At(unit, sjis::kPawn)   ? shogi::kPawn
                      : At(unit, sjis::kLance)  ? shogi::kLance
                                                : shogi::kNoPiece;
    if (!notation::OldRulePromotes(piece, lastSquare_ % 10)) return;
    Write(sjis::kPromote);
    console_.Put("s=").PutInt(lastSquare_).Put(sjis::kPromotionAdded);
  }

  // The end of the solution, at "ま": the first of 詰, 逃れ, 必至 found decides.
  bool Ending() {
    if (char* q = Find(sjis::kMate)) {
      CutAndCopy(q + sjis::kMate.size());
    } else if (Find(sjis::kEscape)) {
      Write(sjis::kEndingNoMate);
    } else if (char* r = Find(sjis::kBrinkmate)) {
      CutAndCopy(r + sjis::kBrinkmate.size());
    } else {
      Write(sjis::kEndingMate);
    }
    return false;
  }

  // Searched byte by byte, not unit by unit.
  char* Find(std::string_view word) const {
    for (char* q = p_; q < end_; ++q)
      if (At(q, word)) return q;
    return nullptr;
  }

  void CutAndCopy(char* cut) {
    Write("\n");
    Write(p_, static_cast<std::size_t>(cut - p_));
    *cut = 0;
    end_ = cut;
  }

  char* const begin_;
  char* end_;
  char* p_;
  char* const out_;
  char* w_ = out_;
  shogi::Side& side_;
  Console& console_;
  int moves_ = 0;
  int lastSquare_ = 0;
};

}  // namespace

std::string_view MoveTranslator::Translate(char* moveText, Console& console) {
  const std::size_t length = ::strnlen(moveText, kMaxMoveText);
  if (out_.size() < TranslatedCapacity(length)) out_.resize(TranslatedCapacity(length));
  const std::size_t n = Scan(moveText, moveText + length, out_.data(), sideToMove, console).Run();
  out_[n] = 0;
  return {out_.data(), n};
}

}  // namespace ranzo
