#include "mate/verdict.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "mate/interpose.h"
#include "shogi/movegen.h"

namespace ranzo::mate {

using shogi::Move;
using shogi::MoveList;
using shogi::Position;

namespace {

// Whether pos is mated at any length, with the widening limits of Solve's
// first search; length: the proof's.
Outcome Mated(Solver& solver, const Position& pos, int& length) {
  const int odd = pos.ToMove() == shogi::kAttacker ? 1 : 0;
  for (int limit = 30 + odd;; limit = std::min(2 * limit + 2 - odd, kMaxLength - 1 + odd)) {
    const Outcome o = solver.Search(pos, limit, length);
    if (o != Outcome::kDisproven || limit >= kMaxLength - 1 || solver.LastBound() >= kNoBound) return o;
  }
}

Outcome Mated(Solver& solver, const Position& pos) {
  int length = 0;
  return Mated(solver, pos, length);
}

// The given moves as far as they are legal and the attacker's give check:
// a line the solver can follow.
std::vector<Move> CheckingPrefix(const Position& root, const std::vector<Move>& given) {
  std::vector<Move> line;
  Position p = root;
  for (const Move& m : given) {
    MoveList legal;
    shogi::GenerateMovesTo(p, m.to, legal);
    if (std::find(legal.begin(), legal.end(), m) == legal.end()) break;
    if (p.ToMove() == shogi::kAttacker && !shogi::GivesCheck(p, m)) break;
    line.push_back(m);
    p.Play(m);
  }
  return line;
}

// The length of a line by the rules: a drop between a checker from afar and
// the king that the checker takes at once (as the old records write a futile
// interposition) is not counted, nor its capture.
int CountedLength(const Position& root, const std::vector<Move>& line) {
  int length = static_cast<int>(line.size());
  Position p = root;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Move& m = line[i];
    if (p.ToMove() == shogi::kDefender && m.IsDrop()) {
      const shogi::Square checker = FutileChecker(p);
      if (checker != shogi::kNoSquare && line[i + 1].from == checker && line[i + 1].to == m.to) length -= 2;
    }
    p.Play(m);
  }
  return length;
}

// A fault's place: the ply of the line it is on, the move there.
struct Fault {
  int ply;
  Move move;
};

// The first defender's move of the given line where the position is no
// mate, and a defence that escapes there (the given one first). Where the
// line ends no mate, its last defence. None when none is found; undecided
// is set when a search stopped at the limits.
std::optional<Fault> Refute(Solver& solver, const Position& root, const std::vector<Move>& given,
                            bool& undecided) {
  Position p = root;
  for (std::size_t i = 0;; ++i) {
    if (p.ToMove() == shogi::kAttacker) {
      if (i == given.size()) {
        if (i == 0 || Mated(solver, p) != Outcome::kDisproven) return std::nullopt;
        return Fault{static_cast<int>(i) - 1, given.back()};
      }
      p.Play(given[i]);
      continue;
    }
    const Outcome o = Mated(solver, p);
    if (o == Outcome::kUnknown) undecided = true;
    if (o != Outcome::kDisproven) {
      if (o == Outcome::kUnknown || i == given.size()) return std::nullopt;
      p.Play(given[i]);
      continue;
    }
    MoveList moves;
    shogi::GenerateEvasions(p, moves);
    std::vector<Move> order;
    if (i < given.size()) order.push_back(given[i]);
    for (const Move& m : moves)
      if (!(i < given.size() && m == given[i])) order.push_back(m);
    for (const Move& m : order) {
      Position child = p;
      child.Play(m);
      const Outcome e = Mated(solver, child);
      if (e == Outcome::kUnknown) undecided = true;
      if (e != Outcome::kDisproven) continue;
      return Fault{static_cast<int>(i), m};
    }
    return std::nullopt;
  }
}

bool SamePosition(const Position& a, const Position& b) {
  if (a.ToMove() != b.ToMove()) return false;
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank)
      if (a.At(shogi::MakeSquare(file, rank)) != b.At(shogi::MakeSquare(file, rank))) return false;
  for (const shogi::Side side : {shogi::kAttacker, shogi::kDefender})
    for (int k = shogi::kPawn; k <= shogi::kRook; ++k)
      if (a.HandCount(side, k) != b.HandCount(side, k)) return false;
  return true;
}

// A change of move order (手順前後): after the attacker's alternative at p,
// some answer of the defender and some check of the attacker reach after,
// the position the main line reaches two plies after its own move, or, with
// some answer to it, rejoined, the main line's one ply later (null where
// the line ends before): answer and then are the moves of the alternative
// line that do.
bool Transposes(const Position& p, const Move& alternative, const Position& after, const Position* rejoined,
                Move& answer, Move& then) {
  Position a = p;
  a.Play(alternative);
  MoveList answers;
  shogi::GenerateEvasions(a, answers);
  for (const Move& d : answers) {
    Position b = a;
    b.Play(d);
    MoveList checks;
    shogi::GenerateChecks(b, checks);
    for (const Move& c : checks) {
      Position end = b;
      end.Play(c);
      bool same = SamePosition(end, after);
      if (!same && rejoined) {
        MoveList last;
        shogi::GenerateEvasions(end, last);
        for (const Move& e : last) {
          Position next = end;
          next.Play(e);
          if ((same = SamePosition(next, *rejoined))) break;
        }
      }
      if (same) {
        answer = d, then = c;
        return true;
      }
    }
  }
  return false;
}

// A second mate at a move of the main line, the last excepted: the first
// found sets ply and move. An alternative that only changes the order of
// the main line's moves is no second mate: the first such is kept in swap.
std::optional<Fault> SecondMate(Solver& solver, const Position& root, const Solution& s, bool& undecided,
                                Transposition& swap) {
  Position p = root;
  for (std::size_t i = 0; i < s.line.size(); ++i) {
    if (p.ToMove() == shogi::kAttacker && s.left[i] > 1) {
      // The checks in the generator's order, each searched only as far as
      // the first that mates: the main line's move and its twins are one
      // choice and are not searched at all.
      MoveList checks;
      shogi::GenerateChecks(p, checks);
      for (const Move& m : checks) {
        if (m == s.line[i] || Twins(p, m, s.line[i])) continue;
        Position child = p;
        child.Play(m);
        const Outcome o = MateWithin(solver, child, s.left[i] - 1);
        if (o == Outcome::kUnknown) undecided = true;
        if (o != Outcome::kProven) continue;
        if (i + 3 <= s.line.size()) {
          Position after = p;
          for (std::size_t j = i; j < i + 3; ++j) after.Play(s.line[j]);
          Position rejoined = after;
          if (i + 4 <= s.line.size()) rejoined.Play(s.line[i + 3]);
          Move answer{}, then{};
          if (Transposes(p, m, after, i + 4 <= s.line.size() ? &rejoined : nullptr, answer, then)) {
            if (!swap.ply) swap = {static_cast<int>(i), m, answer, then};
            continue;
          }
        }
        return Fault{static_cast<int>(i), m};
      }
    }
    p.Play(s.line[i]);
  }
  return std::nullopt;
}

// Side lines (変化): at every defender's move of the main line, each other
// defence, and in its line each defence again, the attacker's moves that
// mate within the line's own exact length: a second one (bar the last move
// and the twins of the first) is a second mate of the side line (変化別詰).
// A futile drop is no side line. The walk has a node budget of its own and
// looks at no position twice.
class SideLines {
 public:
  SideLines(Solver& solver, std::uint64_t budget)
      : solver_(solver), start_(solver.Nodes()), budget_(budget) {}

  // From the main line: true when a second mate is found (path: the moves
  // from the root to its position; move: the second mate).
  bool Walk(const Position& root, const Solution& s) {
    Position p = root;
    for (std::size_t i = 0; i < s.line.size(); ++i) {
      if (p.ToMove() == shogi::kDefender && Defences(p, s.left[i], &s.line[i])) return true;
      if (stopped_) return false;
      path.push_back(s.line[i]);
      p.Play(s.line[i]);
    }
    return false;
  }
  // The budget ran out, or a search the walk needed was undecided.
  bool Undecided() const { return stopped_ || undecided_; }

  std::vector<Move> path;
  Move move{};

 private:
  static constexpr std::size_t kPositions = 20000;

  bool Spent() {
    if (solver_.Nodes() - start_ > budget_ || seen_.size() > kPositions) stopped_ = true;
    return stopped_;
  }

  // The defender to move, mated within left: every defence but skip.
  bool Defences(const Position& p, int left, const Move* skip) {
    MoveList moves;
    shogi::GenerateEvasions(p, moves);
    for (const Move& m : moves) {
      if (skip && m == *skip) continue;
      if (Spent()) return false;
      // A futile drop counts as the position where the checker came to its
      // square instead: mated within left, it is no side line.
      Position instead;
      if (solver_.FutileRule() && FutileInstead(p, m, instead)) {
        const Outcome o = MateWithin(solver_, instead, left);
        if (o == Outcome::kUnknown) undecided_ = true;
        if (o != Outcome::kDisproven) continue;
      }
      Position child = p;
      child.Play(m);
      const std::uint64_t key =
          child.BoardKey() ^ Hand::Of(child, shogi::kAttacker).Bits() * 0x9E3779B97F4A7C15ull;
      if (!seen_.insert(key).second) continue;
      const int n = ExactLength(solver_, child, left - 1);
      if (n < 0) {
        undecided_ = true;
        continue;
      }
      path.push_back(m);
      if (Attacks(child, n)) return true;
      path.pop_back();
    }
    return false;
  }

  // Whether second, at p mated in exactly n, only changes the order of
  // the side line's moves: first, then the side line as the main line is
  // chosen (the first defence that lasts, the first mating check).
  bool Swaps(const Position& p, int n, const Move& first, const Move& second) {
    if (n < 3) return false;
    Position after = p, rejoined;
    after.Play(first);
    std::vector<LineMove> next;
    for (int ply = 1; ply <= 3; ++ply) {
      if (ply == 3) rejoined = after;
      if (!LineMoves(solver_, ply == 3 ? rejoined : after, n - ply, nullptr, false, next)) undecided_ = true;
      if (next.empty()) return ply == 3 && Transposes(p, second, after, nullptr, swapAnswer_, swapThen_);
      (ply == 3 ? rejoined : after).Play(next[0].move);
    }
    return Transposes(p, second, after, &rejoined, swapAnswer_, swapThen_);
  }

  // The attacker to move, mated in exactly n.
  bool Attacks(const Position& p, int n) {
    if (n <= 1) return false;  // the last move: several mates are the rule
    // The checks in the generator's order, each searched only as far as the
    // second that mates: the first's twins are one choice with it and are
    // not searched.
    MoveList checks;
    shogi::GenerateChecks(p, checks);
    std::optional<Move> mates;
    for (const Move& m : checks) {
      if (mates && Twins(p, m, *mates)) continue;
      Position child = p;
      child.Play(m);
      const Outcome o = MateWithin(solver_, child, n - 1);
      if (o == Outcome::kUnknown) undecided_ = true;
      if (o != Outcome::kProven) continue;
      if (!mates) {
        mates = m;
      } else if (!Swaps(p, n, *mates, m)) {
        move = m;
        return true;
      }
    }
    if (!mates) return false;
    const Move first = *mates;
    Position child = p;
    child.Play(first);
    path.push_back(first);
    if (Defences(child, n - 1, nullptr)) return true;
    path.pop_back();
    return false;
  }

  Solver& solver_;
  std::uint64_t start_, budget_;
  bool stopped_ = false, undecided_ = false;
  Move swapAnswer_{}, swapThen_{};
  std::unordered_set<std::uint64_t> seen_;
};

// The length with every interposition counted. The search may grow without
// end where drops can interpose: it gets twice the nodes the rest took.
PlainLength Plain(Solver& plain, const Position& pos, int length, std::uint64_t used) {
  using enum PlainLength::Status;
  Limits limits;
  limits.nodes = std::max<std::uint64_t>(kPlainNodes, 2 * used);
  plain.SetLimits(limits);
  plain.StartProblem();
  // Every interposition counted, a mate is never shorter; mostly it is a
  // drop or two longer: the limit grows by two plies, then doubles.
  int below = length - 2;  // no mate within it
  for (int limit = length;;) {
    int found = 0;
    const Outcome o = plain.Search(pos, limit, found);
    if (o == Outcome::kUnknown) return {kUndecided};
    if (o == Outcome::kProven) {
      if (limit == length) return {kSame};
      if (found <= below + 2) return {kDiffers, found};
      const int exact = ExactLength(plain, pos, found);
      return exact < 0 ? PlainLength{kUndecided} : PlainLength{kDiffers, exact};
    }
    if (plain.LastBound() >= kNoBound || limit >= kMaxLength)
      return {kUndecided};  // no mate: beyond the rules' reach
    below = limit;
    limit = limit < length + 10 ? limit + 2 : std::min(2 * limit + 1, kMaxLength);
  }
}

// The verdict of solver, and with plain the length with every interposition counted.
Verdict Decide(Solver& solver, Solver* plain, const Position& pos, const std::vector<Move>& given, int stated,
               int lineMoves) {
  Verdict v;
  const std::uint64_t start = solver.Nodes(), plainStart = plain ? plain->Nodes() : 0;
  const std::vector<Move> g = CheckingPrefix(pos, given);
  // The record's line has moves beyond those that play (and check).
  if (lineMoves < static_cast<int>(given.size())) lineMoves = static_cast<int>(given.size());
  const bool cut = static_cast<int>(g.size()) < lineMoves;
  v.solution = Solve(solver, pos, g);
  Solution& s = v.solution;
  bool undecided = false;
  // A fault found is shown where it is.
  const auto show = [&](const std::optional<Fault>& fault) {
    if (fault) v.ply = fault->ply, v.move = fault->move;
    return fault.has_value();
  };
  const auto done = [&](Code code) {
    v.code = code;
    if (plain && s.outcome == Outcome::kProven && s.exact)
      v.plain = Plain(*plain, pos, s.length, solver.Nodes() - start);
    v.nodes = solver.Nodes() - start + (plain ? plain->Nodes() - plainStart : 0);
    return v;
  };
  if (s.outcome == Outcome::kDisproven) {
    v.onGiven = true;
    show(Refute(solver, pos, g, undecided));
    return done(Code::kNoMate);
  }
  if (s.outcome != Outcome::kProven || !s.exact) return done(Code::kUndecided);

  // The main line against the record's line, the moves that do not play
  // included: a line that stops playing at move N leaves it there.
  const std::size_t common =
      std::mismatch(s.line.begin(), s.line.end(), g.begin(), g.end()).first - s.line.begin();
  if (lineMoves > 0 && (common < s.line.size() || static_cast<int>(common) < lineMoves))
    v.departs = static_cast<int>(common);
  bool givenMates = false;
  if (!g.empty()) {
    Position end = pos;
    for (const Move& m : g) end.Play(m);
    givenMates = end.ToMove() == shogi::kDefender && MateWithin(solver, end, 0) == Outcome::kProven;
    if (givenMates) v.givenLength = solver.FutileRule() ? CountedLength(pos, g) : static_cast<int>(g.size());
  }
  if (givenMates && cut) {
    // The record's line mates before its end: the moves behind the mate
    // cannot be played. 早詰, whatever else holds; shown where the main line
    // leaves it for a shorter mate still.
    if (show(Refute(solver, pos, g, undecided))) {
      v.onGiven = true;
      return done(Code::kNoMateAndDual);
    }
    v.early = true;
    if (v.departs && s.length < *v.givenLength && *v.departs < static_cast<int>(s.line.size()) &&
        *v.departs % 2 == 0)
      v.ply = *v.departs, v.move = s.line[static_cast<std::size_t>(*v.departs)];
    return done(Code::kDual);
  }
  if (v.departs && !g.empty()) {
    const int departs = *v.departs;
    // The given line leaves the main line: does its attacker still mate?
    if (show(Refute(solver, pos, g, undecided))) {
      v.onGiven = true;
      return done(Code::kNoMateAndDual);
    }
    // Its length, where it ends in mate; with futile drops shown the main
    // line is longer than its length.
    const int length = v.givenLength.value_or(stated);
    const bool same = length == s.length || length == static_cast<int>(s.line.size());
    if (length > 0 && !same) {
      v.early = s.length < length;
      // Shown where the main line leaves the given one: at the attacker's
      // faster move, or at the defender's longer defence.
      const bool attackerPly = departs % 2 == 0;
      if (v.givenLength && departs < static_cast<int>(s.line.size()) && attackerPly == v.early)
        v.ply = departs, v.move = s.line[static_cast<std::size_t>(departs)];
      return done(v.early ? Code::kDual : Code::kLongerSide);
    }
  } else if (g.empty() && stated > 0 && stated != s.length && stated != static_cast<int>(s.line.size())) {
    v.early = s.length < stated;
    return done(v.early ? Code::kDual : Code::kLongerSide);
  }
  if (show(SecondMate(solver, pos, s, undecided, v.swap))) return done(Code::kDual);
  {
    SideLines side(solver, std::max<std::uint64_t>(kSideNodes, 2 * (solver.Nodes() - start)));
    if (side.Walk(pos, s)) {
      v.sideLine = std::move(side.path);
      v.ply = static_cast<int>(v.sideLine.size());
      v.move = side.move;
      return done(Code::kDual);
    }
    if (side.Undecided()) undecided = true;
  }
  if (!s.clean && s.cleanKnown) {
    Position end = pos;
    for (const Move& m : s.line) end.Play(m);
    v.left = Hand::Of(end, shogi::kAttacker);
    return done(Code::kPiecesLeft);
  }
  if (undecided || !s.cleanKnown) return done(Code::kUndecided);
  return done(Code::kSound);
}

}  // namespace

// The search by the rules gets the tables but the plain length's quarter.
constexpr std::size_t kPlainShare = 4;

Judge::Judge(const JudgeSettings& settings) {
  const std::size_t plainBytes = settings.plainLength ? settings.hashBytes / kPlainShare : 0;
  solver_ = std::make_unique<Solver>(settings.hashBytes - plainBytes);
  solver_->IsolateProblems(settings.isolateProblems);
  if (settings.plainLength) {
    plain_ = std::make_unique<Solver>(plainBytes);
    plain_->CountFutileDrops(false);
    plain_->IsolateProblems(settings.isolateProblems);
    plain_->BorrowDisproofs(solver_.get());
  }
}

Judge::~Judge() = default;

void Judge::SetLimits(const Limits& limits) { solver_->SetLimits(limits); }

Verdict Judge::Decide(const Position& pos, const std::vector<Move>& given, int stated, int lineMoves) {
  return mate::Decide(*solver_, plain_.get(), pos, given, stated, lineMoves);
}

}  // namespace ranzo::mate
