// A problem judged: its exact length and main line, and whether it is sound
// (完全) or has one of the faults a record's completeness code names.
//
// The faults, first found first:
//   不詰          no mate: some defence escapes. Shown: along the given line,
//                 the first defender's move where the position is no mate,
//                 and a defence that escapes there (the given one if it does).
//   不詰と余早詰  a mate exists, but the given line's attacker leaves one
//                 that is no mate: shown as for 不詰.
//   余早詰        a shorter mate than the given line (早詰: shown where the main
//                 line leaves it), or a second attacker's move that mates
//                 within what is left, at a move of the main line (余詰).
//                 The last move is excepted, and so is the same move with
//                 the other choice of promotion, and a change of move order
//                 (手順前後): an alternative after which some answer and
//                 some check reach the position the main line reaches two
//                 plies after its move, or, with an answer to that, the
//                 main line's one ply later (kept in swap). Then the side lines (変化):
//                 every other defence, at every defender's move of the main
//                 line and of the side lines, and in its line a second
//                 attacker's move that mates within the line's own length
//                 (変化別詰), with the same exceptions; futile drops are no
//                 side lines. Shown on its side line (sideLine).
//   変化長        the defender lasts longer than the given line: shown where
//                 the main line leaves it.
//   駒余り        every line of the length ends with the attacker holding
//                 pieces: shown with the pieces.
// Without a given line that ends in mate the record's length stands for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "mate/hand.h"
#include "mate/line.h"
#include "mate/solver.h"
#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::mate {

enum class Code {
  kSound,          // 完全
  kDual,           // 余早詰
  kNoMate,         // 不詰
  kNoMateAndDual,  // 不詰と余早詰
  kLongerSide,     // 変化長
  kPiecesLeft,     // 駒余り
  kUndecided,      // the limits stopped a search the verdict needs
};

// A change of move order (手順前後): at ply of the main line the attacker's
// alternative, after which answer (the defender's) and then (the
// attacker's next move) reach the position the main line reaches two plies after its
// own move there.
struct Transposition {
  std::optional<int> ply;  // none: no such move
  shogi::Move alternative{};
  shogi::Move answer{};  // the defender's, after it
  shogi::Move then{};
};

// The length with every interposition counted, beside the one by the rules.
struct PlainLength {
  enum class Status {
    kNotSearched,  // no mate of an exact length, or no such search asked for
    kSame,
    kDiffers,    // length
    kUndecided,  // the limits stopped the search
  };
  Status status = Status::kNotSearched;
  int length = 0;
};

struct Verdict {
  Code code = Code::kUndecided;
  Solution solution;   // the length and the main line
  bool early = false;  // kDual: a shorter mate, not a second one
  // Where the fault shows: the ply (0 the first move) of the line it is on,
  // the given line (onGiven) or the main line, and the move there: the
  // second mate, the escape, or the main line's move where it leaves the
  // given line; none where there is nothing to show.
  std::optional<int> ply;
  bool onGiven = false;
  shogi::Move move{};
  Hand left;                       // kPiecesLeft: what the attacker holds at the end
  std::optional<int> givenLength;  // the given line's length, where it ends in mate
  std::optional<int> departs;      // the first ply where the main line is not the given line, if any
  PlainLength plain;               // every interposition counted
  // kDual in a side line (変化別詰): the moves from the start to the second
  // mate's position, ply its length; empty otherwise.
  std::vector<shogi::Move> sideLine;
  // A second move at a move of the main line that only changes the order of
  // its moves: no second mate (余詰), a remark of its own, whatever the code.
  Transposition swap;
  std::uint64_t nodes = 0;
};

// The least nodes the side lines' walk gets, where the rest took fewer;
// where it runs out the verdict is undecided.
constexpr std::uint64_t kSideNodes = 500'000;

// The least nodes the plain length's search gets.
constexpr std::uint64_t kPlainNodes = 200'000;

// What a judge is given: its tables, and the searches it makes.
struct JudgeSettings {
  // The tables of its searches together: three quarters for the search by
  // the rules, a quarter for the plain length's.
  std::size_t hashBytes = std::size_t{256} << 20;
  // The length with every interposition counted too (Verdict::plain), by a
  // search of its own with twice the nodes the rest of the verdict took (at
  // least kPlainNodes), whatever the limits; it takes the disproofs of the
  // search by the rules (a mate is never shorter with every drop counted).
  // Without it the tables are the search's by the rules alone.
  bool plainLength = true;
  // Every problem searched from empty tables: a verdict does not depend on
  // the problems judged before it.
  bool isolateProblems = false;
};

// Judges problem after problem, its searches keeping their tables.
class Judge {
 public:
  // Has the tables at once (std::bad_alloc where they cannot be had).
  explicit Judge(const JudgeSettings& settings);
  ~Judge();
  Judge(const Judge&) = delete;
  Judge& operator=(const Judge&) = delete;

  // The limits of every search of a verdict but the plain length's.
  void SetLimits(const Limits& limits);

  // The attacker to move. given: the problem's own moves, as far as they
  // are legal; stated: the record's length, 0 or less for none; lineMoves:
  // the moves of the record's line, those that cannot be played too (-1:
  // given's). A line that mates before its end is 余早詰 (早詰), whatever
  // follows; a line that stops playing at move N leaves the main line there
  // (departs).
  Verdict Decide(const shogi::Position& pos, const std::vector<shogi::Move>& given, int stated,
                 int lineMoves = -1);

  // The search by the rules, as the last verdict left it.
  const Solver& Search() const { return *solver_; }

 private:
  std::unique_ptr<Solver> solver_;
  std::unique_ptr<Solver> plain_;  // with JudgeSettings::plainLength
};

}  // namespace ranzo::mate
