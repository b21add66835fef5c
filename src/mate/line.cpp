#include "mate/line.h"

#include <algorithm>
#include <unordered_set>

#include "mate/interpose.h"
#include "shogi/movegen.h"

namespace ranzo::mate {

using shogi::Move;
using shogi::MoveList;
using shogi::Position;

Outcome MateWithin(Solver& solver, const Position& pos, int limit) {
  int length = 0;
  if (limit < 0) return Outcome::kDisproven;
  return solver.Search(pos, limit, length);
}

int ExactLength(Solver& solver, const Position& pos, int upper) {
  int length = 0;
  if (solver.Search(pos, upper, length) != Outcome::kProven) return -1;
  while (length >= 2) {
    int shorter = 0;
    const Outcome o = solver.Search(pos, length - 2, shorter);
    if (o == Outcome::kDisproven) break;
    if (o == Outcome::kUnknown) return -1;
    length = shorter;
  }
  return length;
}

bool LineMates(const Position& start, const std::vector<Move>& line, bool whole) {
  Position pos = start;
  for (const Move& m : line) {
    MoveList legal;
    shogi::GenerateMoves(pos, legal);
    if (std::find(legal.begin(), legal.end(), m) == legal.end()) return false;
    const bool attacker = pos.ToMove() == shogi::kAttacker;
    pos.Play(m);
    if (attacker && !pos.InCheck(shogi::kDefender)) return false;
  }
  if (pos.ToMove() != shogi::kDefender || !pos.InCheck(shogi::kDefender)) return false;
  if (shogi::IsCheckmate(pos)) return true;
  if (!whole) return false;
  shogi::MoveList replies;
  shogi::GenerateMoves(pos, replies);
  return std::all_of(replies.begin(), replies.end(), [](const Move& r) { return r.IsDrop(); });
}

bool FutileInstead(const Position& pos, Move drop, Position& instead) {
  if (!drop.IsDrop() || pos.ToMove() != shogi::kDefender) return false;
  const shogi::Square checker = FutileChecker(pos);
  if (checker == shogi::kNoSquare) return false;
  instead = pos;
  instead.SetToMove(shogi::kAttacker);
  instead.Play(CheckerTo(pos, checker, drop.to));
  return true;
}

namespace {

bool PromotionTwins(const Move& a, const Move& b) {
  return a.from == b.from && a.to == b.to && a.piece == b.piece && a.promote != b.promote;
}

// The direction from one square to another, when they share a file, a rank
// or a diagonal: the step, else 0.
int LineStep(shogi::Square from, shogi::Square to) {
  const int df = shogi::FileOf(to) - shogi::FileOf(from), dr = shogi::RankOf(to) - shogi::RankOf(from);
  if (df == 0 && dr == 0) return 0;
  if (df != 0 && dr != 0 && df != dr && df != -dr) return 0;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  return shogi::MakeSquare(1 + sf, 1 + sr) - shogi::MakeSquare(1, 1);
}

// The same piece, moved or dropped, checking from nearer or farther on the
// same line to the king: a choice of distance (非限定), no second mate.
bool DistanceTwins(const Position& pos, const Move& a, const Move& b) {
  if (a.from != b.from || a.piece != b.piece || a.promote != b.promote || a.to == b.to) return false;
  const shogi::Square king = pos.King(shogi::kDefender);
  const int step = LineStep(a.to, king);
  return step != 0 && step == LineStep(b.to, king);
}

}  // namespace

bool Twins(const Position& pos, const Move& a, const Move& b) {
  return PromotionTwins(a, b) || DistanceTwins(pos, a, b);
}

int HandPieces(const Position& pos) {
  int pieces = 0;
  for (int k = shogi::kPawn; k <= shogi::kRook; ++k) pieces += pos.HandCount(shogi::kAttacker, k);
  return pieces;
}

bool LineMoves(Solver& solver, const Position& pos, int left, const Move* first, bool all,
               std::vector<LineMove>& out, bool clean, const Move* twinOf) {
  out.clear();
  const bool attacker = pos.ToMove() == shogi::kAttacker;
  // A check every answer of which is a futile drop is mate.
  if (!attacker && left == 0) return true;
  MoveList moves;
  if (attacker)
    shogi::GenerateChecks(pos, moves);
  else
    shogi::GenerateEvasions(pos, moves);
  // first, where it is one of them, first.
  const bool firstIn = first && std::find(moves.begin(), moves.end(), *first) != moves.end();
  std::vector<Move> order;
  if (firstIn) order.push_back(*first);
  for (const Move& m : moves)
    if (!(first && m == *first)) order.push_back(m);
  bool decided = true;
  if (attacker) {
    if (twinOf) std::erase_if(order, [&](const Move& m) { return !Twins(pos, m, *twinOf); });
    if (clean) {
      // A drop takes one piece from the hand, a capture adds one.
      const int pieces = HandPieces(pos), movesAfter = (left + 1) / 2 - 1;
      std::erase_if(order, [&](const Move& m) {
        return pieces - m.IsDrop() + (!m.IsDrop() && shogi::IsPiece(pos.At(m.to))) > movesAfter;
      });
    }
    if (!all) {
      // The given move where it mates; else a check the table knows to mate
      // in time: the others may ask for a whole disproof each.
      if (firstIn) {
        Position child = pos;
        child.Play(*first);
        const Outcome o = MateWithin(solver, child, left - 1);
        if (o == Outcome::kProven) {
          out.push_back({*first, left - 1});
          return true;
        }
        if (o == Outcome::kUnknown) decided = false;
      }
      for (const Move& m : order) {
        Position child = pos;
        child.Play(m);
        int known = 0;
        if (solver.Known(child, left - 1, known) == Outcome::kProven) {
          out.push_back({m, left - 1});
          return decided;
        }
      }
    }
    for (const Move& m : order) {
      Position child = pos;
      child.Play(m);
      const Outcome o = MateWithin(solver, child, left - 1);
      if (o == Outcome::kUnknown) decided = false;
      if (o != Outcome::kProven) continue;
      out.push_back({m, left - 1});
      if (!all) break;
    }
    return decided;
  }
  // Whether a defence lasts the whole length left: kProven when it does as
  // a real move, kDisproven when it does only as a futile drop shown,
  // kUnknown when it does not (or a search was undecided). Known only: what
  // the table knows, without a search.
  const auto lasts = [&](const Move& m, bool knownOnly) {
    const auto within = [&](const Position& p, int limit) {
      int length = 0;
      if (!knownOnly) {
        const Outcome o = MateWithin(solver, p, limit);
        if (o == Outcome::kUnknown) decided = false;
        return o;
      }
      return limit < 0 ? Outcome::kDisproven : solver.Known(p, limit, length);
    };
    Position child = pos;
    child.Play(m);
    if (within(child, left - 2) != Outcome::kDisproven) return Outcome::kUnknown;
    // A futile drop's line counts as its futile test's position.
    Position instead;
    if (solver.FutileRule() && FutileInstead(pos, m, instead) &&
        within(instead, left - 1) != Outcome::kDisproven)
      return Outcome::kUnknown;
    const Outcome o = within(child, left - 1);
    return o == Outcome::kProven                    ? o
           : o == Outcome::kDisproven || !knownOnly ? Outcome::kDisproven
                                                    : Outcome::kUnknown;
  };
  if (!all) {
    // The given defence where it lasts; else one the table knows to last:
    // each of the others may ask for a disproof of its own.
    if (firstIn && lasts(*first, false) == Outcome::kProven) {
      out.push_back({*first, left - 1});
      return decided;
    }
    for (const Move& m : order)
      if (lasts(m, true) == Outcome::kProven) {
        out.push_back({m, left - 1});
        return decided;
      }
  }
  std::vector<Move> futile;
  for (const Move& m : order) {
    const Outcome o = lasts(m, false);
    if (o == Outcome::kProven) {
      out.push_back({m, left - 1});
      if (!all) return decided;
    } else if (o == Outcome::kDisproven) {
      futile.push_back(m);
    }
  }
  if (!out.empty() || futile.empty()) return decided;
  // Only a futile drop lasts: shown with the moves that follow it, which are
  // not counted.
  for (const Move& m : futile) {
    Position child = pos;
    child.Play(m);
    const int next = ExactLength(solver, child, left + 1);
    if (next < 0) {
      decided = false;
      continue;
    }
    out.push_back({m, next});
    if (!all) break;
  }
  return decided;
}

namespace {

// Looks for a main line that ends with the attacker's hand empty, depth
// first: the first moves of each ply before the others, so that the first
// line reached is the one every ply's first choice makes. Positions from
// which no clean end was found are not looked at again.
class LineSearch {
 public:
  // keepGiven: where a preferred attacker's move mates in time, the line
  // keeps it, clean or not; only the defender's choices branch there.
  LineSearch(Solver& solver, const std::vector<Move>& preferred, bool keepGiven)
      : solver_(solver), preferred_(preferred), keepGiven_(keepGiven) {}

  bool Run(const Position& pos, int left) { return Visit(pos, left, true); }
  bool Exhausted() const { return budget_ < 0; }
  bool Undecided() const { return undecided_; }
  std::vector<Move> line, firstLine;
  std::vector<int> left, firstLeft;

 private:
  static constexpr int kBudget = 20000;  // positions visited, beyond the first line

  bool Visit(const Position& pos, int remaining, bool onPreferred) {
    const std::size_t ply = line.size();
    const Move* first = onPreferred && ply < preferred_.size() ? &preferred_[ply] : nullptr;
    const Hand hand = Hand::Of(pos, shogi::kAttacker);
    const std::uint64_t key = pos.BoardKey() ^ hand.Bits() * 0x9E3779B97F4A7C15ull;
    // A drop empties the hand by one piece at most: with more pieces than
    // the attacker has moves left, no line from here ends clean. A futile
    // drop shown adds moves beyond the count: none is cut below one.
    const int movesLeft = pos.ToMove() == shogi::kAttacker ? (remaining + 1) / 2 : remaining / 2;
    const bool hopeless = futileDrops_ == 0 && HandPieces(pos) > movesLeft;
    if (reached_ && (hopeless || unclean_.count(key) || --budget_ < 0)) return false;
    std::vector<LineMove> moves;
    const bool leaf = pos.ToMove() == shogi::kDefender && remaining == 0;
    if (!leaf && !LineMoves(solver_, pos, remaining, first, false, moves)) undecided_ = true;
    if (leaf || (moves.empty() && pos.ToMove() == shogi::kDefender)) {
      if (!reached_) firstLine = line, firstLeft = left, reached_ = true;
      return hand.Empty();
    }
    for (int pass = 0; pass < 2 && !moves.empty(); ++pass) {
      for (std::size_t i = pass == 0 ? 0 : 1; i < moves.size(); ++i) {
        if (pass == 0 && i > 0) break;
        Position child = pos;
        child.Play(moves[i].move);
        line.push_back(moves[i].move);
        left.push_back(remaining);
        const bool futile = moves[i].next > remaining - 1;
        futileDrops_ += futile;
        if (Visit(child, moves[i].next, first && moves[i].move == *first)) return true;
        futileDrops_ -= futile;
        line.pop_back();
        left.pop_back();
        if (budget_ < 0) return false;
      }
      if (pass == 0) {
        // The defender's choices, and the attacker's last move; before it
        // only the attacker's twins of its move: another move that mates in
        // time is a second mate, a fault of its own.
        if (hopeless) break;
        const LineMove tried = moves[0];
        if (keepGiven_ && first && pos.ToMove() == shogi::kAttacker && tried.move == *first) break;
        const bool twins = pos.ToMove() == shogi::kAttacker && remaining > 1;
        if (!LineMoves(solver_, pos, remaining, first, true, moves, futileDrops_ == 0,
                       twins ? &tried.move : nullptr))
          undecided_ = true;
        // The one tried first is not tried again.
        std::erase_if(moves, [&](const LineMove& m) { return m.move == tried.move; });
        moves.insert(moves.begin(), tried);
      }
    }
    unclean_.insert(key);
    return false;
  }

  Solver& solver_;
  const std::vector<Move>& preferred_;
  bool keepGiven_;
  int budget_ = kBudget;
  bool reached_ = false;
  bool undecided_ = false;
  int futileDrops_ = 0;  // on the line being looked at, shown with moves not counted
  std::unordered_set<std::uint64_t> unclean_;
};

}  // namespace

// The least nodes the search within 19 may take, whatever the nodes before it.
constexpr std::uint64_t kWideningCap = 100'000;

Solution Solve(Solver& solver, const Position& pos, const std::vector<Move>& preferred) {
  Solution s;
  solver.StartProblem();
  const std::uint64_t start = solver.Nodes();
  int length = 0;
  // Widening limits: a disproof within a limit that is no disproof of any
  // length asks for the next: 1, 3, … 13, 19, then no limit (the length
  // the solver looks to). Short limits find short mates at their length, so
  // that no shortening search follows: a search within a limit far above a
  // short mate can find long proofs first, and the searches shortening them
  // grow with each step (a mate in 17 first proven in 43 was not shortened
  // within 40 M nodes). Past 13 the disproofs within 15 and 17 cost more
  // than the one shortening step that leaving them out may bring (将棋図巧
  // 第5番, 21 plies: 75 k nodes with them, 50 k without). Beyond 19 a search
  // without a limit costs less: a disproof within a limit holds for that
  // limit only, and a problem with no mate is decided by one that holds for
  // every length. The search within 19 gets at most four times the nodes
  // of those before it: a position with no mate is disproven within 19 at
  // a cost of up to forty times theirs, and then again for every length,
  // while a mate of 15 to 19 plies is proven (or a longer one disproven)
  // within two or three times theirs.
  for (int limit = 1;; limit = limit < 13 ? limit + 2 : limit < 19 ? 19 : kMaxLength) {
    const std::uint64_t cap =
        limit == 19 ? std::max<std::uint64_t>(kWideningCap, 4 * (solver.Nodes() - start)) : 0;
    s.outcome = solver.Search(pos, limit, length, cap);
    if (s.outcome == Outcome::kUnknown && limit < kMaxLength && !solver.LimitHit()) continue;
    if (s.outcome != Outcome::kDisproven || limit == kMaxLength) break;
    if (solver.LastBound() >= kNoBound) break;
  }
  if (s.outcome == Outcome::kProven) {
    s.length = ExactLength(solver, pos, length);
    s.exact = s.length >= 0;
    if (!s.exact) s.length = length;
  }
  if (s.exact) {
    // The given attacker's moves kept where they mate in time; where that
    // line leaves pieces, whether any line of the length ends clean is
    // asked of all of them.
    LineSearch search(solver, preferred, true);
    s.clean = search.Run(pos, s.length);
    if (s.clean) {
      s.line = std::move(search.line), s.left = std::move(search.left);
    } else {
      s.line = std::move(search.firstLine), s.left = std::move(search.firstLeft);
    }
    s.cleanKnown = s.clean || (!search.Exhausted() && !search.Undecided() && !solver.LimitHit());
    if (!s.clean && !preferred.empty()) {
      LineSearch all(solver, preferred, false);
      s.clean = all.Run(pos, s.length);
      s.cleanKnown = s.clean || (!all.Exhausted() && !all.Undecided() && !solver.LimitHit());
    }
  }
  s.nodes = solver.Nodes() - start;
  return s;
}

}  // namespace ranzo::mate
