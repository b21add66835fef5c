#include "mate/solver.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "mate/interpose.h"
#include "shogi/movegen.h"

namespace ranzo::mate {

using shogi::Move;
using shogi::MoveList;
using shogi::Position;
using shogi::Square;

namespace {

constexpr int kNoLoop = INT_MAX;

// The path's boards counted by the top bits of their keys: few enough
// counts to stay in the first-level cache, probed for every child.
constexpr int kPathShift = 52;
constexpr std::size_t kPathBuckets = std::size_t{1} << (64 - kPathShift);

std::uint32_t Sum(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{a} + b, kInfinite));
}

// Beyond a few checks the count guides the search no better. Counted to 4,
// it tied most of the answers of a king in the open, which leave the
// attacker 4 checks or more: 8 tells them apart.
constexpr int kChecksCounted = 8;
// The plies left at or below which a new attacker's node is not counted.
constexpr int kFewPlies = 2;

// The disproof hand of a position where the attacker has no check: more
// pieces of a kind it holds give no new check, a first piece of a kind may.
Hand NoCheckHand(Hand hand) {
  Hand h = Hand::Full();
  for (int k = shogi::kPawn; k <= shogi::kRook; ++k)
    if (hand.Count(k) == 0) h.Set(k, 0);
  return h;
}

// A path position's share of the sum that stands for a stretch of the path:
// mixed, so that no two stretches of a line sum alike by the keys' algebra.
std::uint64_t PathMix(std::uint64_t key, Hand hand) {
  std::uint64_t x = key ^ (hand.Bits() + 0x9E3779B97F4A7C15ull);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

int BoundPlusOne(int bound) { return bound >= kNoBound ? kNoBound : bound + 1; }

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The attacker's hand after its move.
Hand HandAfter(const Position& pos, Hand hand, Move m) {
  if (m.IsDrop()) {
    hand.Remove(m.piece);
  } else if (shogi::IsPiece(pos.At(m.to))) {
    const int kind = shogi::HandKind(shogi::CodeOf(pos.At(m.to)));
    if (kind != 0) hand.Add(kind);
  }
  return hand;
}

// The hand the attacker needs before its move, from what it needs after.
Hand HandBefore(const Position& pos, Hand after, Move m) {
  if (m.IsDrop()) {
    after.Add(m.piece);
  } else if (shogi::IsPiece(pos.At(m.to))) {
    const int kind = shogi::HandKind(shogi::CodeOf(pos.At(m.to)));
    if (kind != 0) after.Remove(kind);
  }
  return after;
}

}  // namespace

struct Solver::Child {
  Move move{};
  std::uint64_t key = 0;
  Hand hand;  // the attacker's, in the child
  std::uint32_t pn = 1, dn = 1;
  int length = 0;       // proven: the proof's length; disproven: no mate within it
  Hand result;          // proven: proof hand; disproven: disproof hand
  int loop = kNoLoop;   // a disproof that holds only while the path reaches this ply
  int group = -1;       // a drop's interposition square; for the futile child, its own
  bool futile = false;  // the checking piece come to the square instead
  std::uint32_t work = 0;
};

struct Solver::Frame {
  std::vector<Child> children;
  std::vector<int> futileOf;   // by group: the futile child
  std::vector<int> firstOpen;  // by group: the first of its drops not proven (INT_MAX: none)
  bool interposable = false;   // a check from afar, answered by drops

  // The drops on one square count one at a time, each once those before
  // it are proven: proving one mostly proves the next, and all of them at
  // once would let the defender's choice of piece swell the numbers.
  void DelayDrops() {
    firstOpen.assign(futileOf.size(), INT_MAX);
    if (futileOf.empty()) return;  // no drops between
    for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) {
      const Child& c = children[i];
      if (!c.futile && c.group >= 0 && c.pn != 0) firstOpen[c.group] = i;
    }
  }
  // A square's drops are mated one of two ways: each of them within the
  // length, or the futile test (the checker come to the square) within it,
  // a drop then counting as no longer than that position.
  bool GroupProven(int g) const { return children[futileOf[g]].pn == 0 || firstOpen[g] == INT_MAX; }
};

// A child decided: lost for the attacker within length plies (kNoBound: at
// any length), for the hands hand covers; won within length, for the hands
// that cover hand.
void Solver::SetDisproven(Child& c, int length, Hand hand) {
  c.pn = kInfinite;
  c.dn = 0;
  c.length = length;
  c.result = hand;
}

void Solver::SetProven(Child& c, int length, Hand hand) {
  c.pn = 0;
  c.dn = kInfinite;
  c.length = length;
  c.result = hand;
}

Solver::Solver(std::size_t tableBytes)
    : table_(tableBytes),
      pathBoards_(kPathBuckets),
      frames_(kMaxLength + 8),
      counted_(std::size_t{1} << kCountedBits) {
  // A 256th of the table's size, within 128 KB and 8 MB.
  int bits = 12;
  while (bits < 18 && (sizeof(LoopDisproof) << (bits + 1)) <= tableBytes / 256) ++bits;
  loopDisproofs_.resize(std::size_t{1} << bits);
  loopFilter_.Keep();
  loopShift_ = 64 - bits;
  path_.reserve(kMaxLength + 8);
  pathSums_.reserve(kMaxLength + 9);
  pathSums_.push_back(0);
}

Solver::~Solver() = default;

void Solver::CountFutileDrops(bool rule) {
  if (rule != futile_) {
    table_.Clear();
    ++problem_;
    loopFilter_.Clear();
    disproven_.Clear();
  }
  futile_ = rule;
}

void Solver::StartProblem() {
  ++problem_;
  loopFilter_.Clear();
  disproven_.Clear();
  table_.NextAge();
  aborted_ = false;
  nodeLimit_ = nodes_ + limits_.nodes;
  deadline_ = limits_.seconds > 0 ? Now() + limits_.seconds : 0;
  nextPoll_ = nodes_;
}

bool Solver::Abort() {
  if (aborted_) return true;
  if (nodes_ >= nodeLimit_ || (deadline_ > 0 && (nodes_ & 1023) == 0 && Now() > deadline_)) aborted_ = true;
  if (limits_.poll && nodes_ >= nextPoll_) {
    nextPoll_ = nodes_ + 1024;
    if (limits_.poll(nodes_, static_cast<int>(path_.size()))) aborted_ = true;
  }
  if (!aborted_ && capEnd_ != 0 && nodes_ >= capEnd_) capped_ = true;
  return aborted_ || capped_;
}

int Solver::OnPath(std::uint64_t key, Hand hand) const {
  if (pathBoards_[key >> kPathShift] == 0) return -1;
  for (int i = static_cast<int>(path_.size()) - 1; i >= 0; --i)
    if (path_[i].key == key && path_[i].hand.Covers(hand)) return i;
  return -1;
}

// A disproof of the child (after the path) that rests on repetitions of
// positions still on the path, within limit; null when there is none.
const Solver::LoopDisproof* Solver::LoopDisproofFor(std::uint64_t key, Hand hand, int limit) const {
  if (!loopFilter_.Has(key)) return nullptr;
  const LoopDisproof& d = loopDisproofs_[key >> loopShift_];
  const int depth = static_cast<int>(path_.size());  // the child's ply
  const bool holds = d.span != 0 && d.problem == problem_ && d.key == key && d.hand == hand.Bits() &&
                     d.bound >= limit && d.span <= depth && PathSum(depth - d.span) == d.under;
  return holds ? &d : nullptr;
}

// A child's first numbers: the table's, a repetition's, or a guess. The
// child is parent after mover's c.move, played only when the table does not
// know it.
void Solver::Settle(Child& c, int childLimit, const Position& parent, shogi::Side mover) {
  const shogi::Side toMove = shogi::Opponent(mover);
  if (toMove == shogi::kAttacker && childLimit < 1) {  // no plies left to mate in
    SetDisproven(c, 0, Hand::Full());
    return;
  }
  const int loop = OnPath(c.key, c.hand);
  if (loop >= 0) {  // the same board again, the attacker no richer: no way to mate on
    SetDisproven(c, kNoBound, c.hand);
    c.loop = loop;
    return;
  }
  Probe p = table_.Look(c.key, c.hand, childLimit);
  // A disproof by the rule holds with every drop counted. Within a ply or
  // two the child is decided at once anyway: the other table's clusters,
  // far out of the cache, are read only where its filter has the board.
  if (childLimit >= 2 && Borrowing() && !(p.found && (p.pn == 0 || p.dn == 0)) &&
      rules_->disproven_.Has(c.key)) {
    const Probe q = rules_->table_.Look(c.key, c.hand, childLimit);
    if (q.found && q.dn == 0) p = q;
  }
  if (p.found && (p.pn == 0 || p.dn == 0)) {
    c.pn = p.pn;
    c.dn = p.dn;
    c.length = p.length;
    c.result = p.hand;
    return;
  }
  if (const LoopDisproof* d = LoopDisproofFor(c.key, c.hand, childLimit)) {
    SetDisproven(c, d->bound, c.hand);
    c.loop = static_cast<int>(path_.size()) - d->span;
    return;
  }
  if (p.found) {
    c.pn = p.pn;
    c.dn = p.dn;
    c.length = p.length;
    c.result = p.hand;
    return;
  }
  Counted& counted = CountedOf(c.key);
  const bool known = counted.key == c.key && counted.hand == c.hand.Bits();
  if (toMove == shogi::kDefender) {
    // Beyond a few answers the count guides the search no better. Within 0
    // or 1 plies one answer tells whether it is mate, and whether one is a
    // board move; the count is needed only where none is.
    const int cap = childLimit <= 1 ? 1 : 4;
    // Counted before and not mate: a board move among the answers refutes
    // within 0 or 1 plies; with more, the count is all there is to know.
    if (known && counted.cap >= cap && counted.count > 0 && (childLimit > 1 || counted.boardMove)) {
      if (childLimit <= 1) {
        SetDisproven(c, std::max(childLimit, 0), Hand::Full());
      } else {
        c.pn = counted.count;
        c.dn = 1;
      }
      return;
    }
    Position child = parent;
    child.SetToMove(mover);
    child.Play(c.move);
    shogi::EvasionCount answers = shogi::CountEvasions(child, cap);
    int counting = cap;
    if (childLimit <= 1 && answers.count > 0 && !answers.boardMove) {
      answers = shogi::CountEvasions(child, 4);
      counting = 4;
    }
    const int evasions = answers.count;
    if (evasions > 0)
      counted = {c.key, c.hand.Bits(), static_cast<std::uint8_t>(std::min(evasions, counting)),
                 static_cast<std::uint8_t>(counting), answers.boardMove};
    if (evasions == 0) {  // mate
      SetProven(c, 0, AndProofHand(child, c.hand, Hand(), DistantChecker(child) != shogi::kNoSquare));
      return;
    }
    // Within 0 or 1 plies only a check answered by futile drops alone is
    // mate: one answer that is no drop, or drops that cannot be futile,
    // refutes it whatever the hands.
    if (childLimit <= 1) {
      const bool boardMove = answers.boardMove;
      if (boardMove || !futile_ || FutileChecker(child) == shogi::kNoSquare) {
        // A board move answers whatever the hands; a drop only while the
        // defender holds the piece: no richer attacker.
        SetDisproven(c, std::max(childLimit, 0), boardMove ? Hand::Full() : c.hand);
        return;
      }
    }
    c.pn = static_cast<std::uint32_t>(std::min(evasions, 4));
    c.dn = 1;
  } else {
    c.pn = 1;
    c.dn = 1;
    // With few plies left the node is decided within a few moves anyway:
    // counting its checks first costs more than it saves.
    if (childLimit <= kFewPlies) return;
    // The attacker's checks: none decides the child at once (no mate from
    // there, whatever the path); their count is its first disproof number,
    // so that the defender's answer leaving the fewest is tried first.
    int checks = counted.count;
    if (!known || counted.cap == 0) {
      Position child = parent;
      child.SetToMove(mover);
      child.Play(c.move);
      checks = shogi::CountChecks(child, kChecksCounted);
      counted = {c.key, c.hand.Bits(), static_cast<std::uint8_t>(std::min(checks, kChecksCounted)),
                 static_cast<std::uint8_t>(kChecksCounted), false};
    }
    if (checks == 0) {
      SetDisproven(c, kNoBound, NoCheckHand(c.hand));
      return;
    }
    c.dn = static_cast<std::uint32_t>(std::min(checks, kChecksCounted));
  }
}

Hand Solver::AndProofHand(const Position& pos, Hand hand, Hand needed, bool interposable) {
  // Where the defender could interpose, it must stay without the kinds it
  // lacks: the attacker keeps all of those.
  if (interposable)
    for (int k = shogi::kPawn; k <= shogi::kRook; ++k)
      if (pos.HandCount(shogi::kDefender, k) == 0) needed.Set(k, hand.Count(k));
  return needed;
}

// The children's keys, and their clusters brought towards the cache before
// the first is looked at.
void Solver::KeysAfter(const Position& pos, const MoveList& moves, std::uint64_t* keys) const {
  const bool borrowing = Borrowing();
  for (int i = 0; i < moves.Size(); ++i) {
    keys[i] = pos.BoardKeyAfter(moves[i]) ^ setKey_;
    table_.Prefetch(keys[i]);
    if (borrowing && rules_->disproven_.Has(keys[i])) rules_->table_.Prefetch(keys[i]);
    if (loopFilter_.Has(keys[i])) __builtin_prefetch(&loopDisproofs_[keys[i] >> loopShift_]);
    __builtin_prefetch(&counted_[keys[i] >> (64 - kCountedBits)]);
  }
}

// The children of a node; false when the node is decided without them
// (out then holds the result).
bool Solver::Expand(const Position& pos, int limit, Child& out, Frame& f) {
  f.children.clear();
  f.futileOf.clear();
  f.interposable = false;
  MoveList moves;
  if (pos.ToMove() == shogi::kAttacker) {
    if (limit < 1) {
      SetDisproven(out, 0, Hand::Full());
      return false;
    }
    shogi::GenerateChecks(pos, moves);
    if (moves.Size() == 0) {
      SetDisproven(out, kNoBound, NoCheckHand(out.hand));
      return false;
    }
    std::uint64_t keys[shogi::kMaxMoves];
    KeysAfter(pos, moves, keys);
    for (int i = 0; i < moves.Size(); ++i) {
      const Move m = moves[i];
      Child c;
      c.move = m;
      c.key = keys[i];
      c.hand = HandAfter(pos, out.hand, m);
      Settle(c, limit - 1, pos, shogi::kAttacker);
      f.children.push_back(c);
      if (c.pn == 0) break;  // mates: the rest can wait
    }
    return true;
  }
  shogi::GenerateEvasions(pos, moves);
  f.interposable = DistantChecker(pos) != shogi::kNoSquare;
  const Square checker = futile_ ? FutileChecker(pos) : shogi::kNoSquare;
  if (moves.Size() == 0) {
    SetProven(out, 0, AndProofHand(pos, out.hand, Hand(), f.interposable));
    return false;
  }
  std::uint64_t keys[shogi::kMaxMoves];
  KeysAfter(pos, moves, keys);
  for (int i = 0; i < moves.Size(); ++i) {
    const Move m = moves[i];
    Child c;
    c.move = m;
    if (checker != shogi::kNoSquare && m.IsDrop()) {
      int g = 0;
      while (g < static_cast<int>(f.futileOf.size()) && f.children[f.futileOf[g]].move.to != m.to) ++g;
      if (g == static_cast<int>(f.futileOf.size())) {
        Child futile;
        futile.move = CheckerTo(pos, checker, m.to);
        futile.futile = true;
        futile.group = g;
        Position before = pos;
        before.SetToMove(shogi::kAttacker);
        futile.key = before.BoardKeyAfter(futile.move) ^ setKey_;
        futile.hand = out.hand;  // the checking piece lands on an empty square
        Settle(futile, limit, before, shogi::kAttacker);
        f.futileOf.push_back(static_cast<int>(f.children.size()));
        f.children.push_back(futile);
      }
      c.group = g;
    }
    c.key = keys[i];
    c.hand = out.hand;
    Settle(c, limit - 1, pos, shogi::kDefender);
    f.children.push_back(c);
    // An answer after which there is no mate at all, whatever the path,
    // refutes the check as well as any answer can: the rest need not be
    // looked at (the node is decided before a child is searched).
    if (c.dn == 0 && c.group < 0 && c.loop == kNoLoop && c.length >= kNoBound) break;
  }
  return true;
}

// A proven node's length and proof hand, from its children.
void Solver::ProvenResult(const Position& pos, const Frame& f, Child& out) {
  const bool attacker = pos.ToMove() == shogi::kAttacker;
  if (attacker) {
    const Child* win = nullptr;
    for (const Child& c : f.children)
      if (c.pn == 0 && (win == nullptr || c.length < win->length)) win = &c;
    out.length = win->length + 1;
    out.result = HandBefore(pos, win->result, win->move);
  } else {
    int length = 0;
    Hand needed;
    for (const Child& c : f.children)
      if (!c.futile && c.group < 0) {
        length = std::max(length, c.length + 1);
        needed = Max(needed, c.result);
      }
    for (int g = 0; g < static_cast<int>(f.futileOf.size()); ++g) {
      // The shorter way: the futile test, or every drop on its own.
      const Child& futile = f.children[f.futileOf[g]];
      int drops = INT_MAX;
      Hand dropHand;
      if (f.firstOpen[g] == INT_MAX) {
        drops = 0;
        for (const Child& c : f.children)
          if (!c.futile && c.group == g) {
            drops = std::max(drops, c.length + 1);
            dropHand = Max(dropHand, c.result);
          }
      }
      if (futile.pn == 0 && futile.length <= drops) {
        length = std::max(length, futile.length);  // the drop and its capture not counted
        needed = Max(needed, futile.result);
      } else {
        length = std::max(length, drops);
        needed = Max(needed, dropHand);
      }
    }
    out.length = length;
    out.result = AndProofHand(pos, out.hand, needed, f.interposable);
  }
}

// A disproven node's bound, disproof hand and the ply its disproof depends
// on reaching (kNoLoop: none), from its children.
void Solver::DisprovenResult(const Position& pos, const Frame& f, Child& out) {
  const bool attacker = pos.ToMove() == shogi::kAttacker;
  if (attacker) {
    int bound = kNoBound;
    int loop = kNoLoop;
    Hand most = Hand::Full();
    for (const Child& c : f.children) {
      bound = std::min(bound, c.length);
      loop = std::min(loop, c.loop);
      // The piece dropped came from the hand; one taken went to it.
      const Hand before = HandBefore(pos, c.result, c.move);
      most = Min(most, before);
    }
    for (int k = shogi::kPawn; k <= shogi::kRook; ++k)
      if (out.hand.Count(k) == 0) most.Set(k, 0);  // a first piece of a kind brings new drops
    out.length = BoundPlusOne(bound);
    out.result = most;
    out.loop = loop;
  } else {
    // The refutation: one that holds whatever the path, and the longest.
    const Child* refute = nullptr;
    int refuteBound = -1, refuteLoop = kNoLoop;
    Hand refuteHand;
    for (const Child& c : f.children) {
      // A drop refutes together with its square's futile test.
      if (c.futile || c.dn != 0 || (c.group >= 0 && f.children[f.futileOf[c.group]].dn != 0)) continue;
      int bound = BoundPlusOne(c.length);
      int loop = c.loop;
      Hand hand = c.result;
      if (c.group >= 0) {
        const Child& futile = f.children[f.futileOf[c.group]];
        bound = std::min(bound, futile.length);
        loop = std::min(loop, futile.loop);
        hand = Min(hand, futile.result);
      }
      const bool better = refute == nullptr || (loop == kNoLoop && refuteLoop != kNoLoop) ||
                          ((loop == kNoLoop) == (refuteLoop == kNoLoop) && bound > refuteBound);
      if (better) {
        refute = &c;
        refuteBound = bound;
        refuteLoop = loop;
        refuteHand = hand;
      }
    }
    // A drop refutes only while the defender holds the piece: for no
    // attacker holding more of that kind.
    if (refute->move.IsDrop())
      refuteHand.Set(refute->move.piece,
                     std::min(refuteHand.Count(refute->move.piece), out.hand.Count(refute->move.piece)));
    out.length = refuteBound;
    out.result = refuteHand;
    out.loop = refuteLoop;
  }
}

void Solver::Mid(const Position& pos, int ply, int limit, std::uint32_t thpn, std::uint32_t thdn,
                 Child& out) {
  if (ply + 2 >= static_cast<int>(frames_.size())) {  // deeper than the solver looks: undecided
    aborted_ = true;
    return;
  }
  Frame& f = frames_[ply];
  const bool attacker = pos.ToMove() == shogi::kAttacker;
  const std::uint64_t start = nodes_++;
  out.loop = kNoLoop;
  path_.push_back({out.key, out.hand});
  pathSums_.push_back(pathSums_.back() + PathMix(out.key, out.hand));
  ++pathBoards_[out.key >> kPathShift];

  const bool expanded = Expand(pos, limit, out, f);
  std::uint32_t pn = out.pn, dn = out.dn;
  while (expanded) {
    f.DelayDrops();
    // The node's numbers, and its most promising child.
    // At the defender's nodes the proof number is the sum of the open
    // children's: every answer must be mated, and a count of the hardest
    // one alone sends the search down long chases where each answer looks
    // as easy as the last. At the attacker's the disproof number is the
    // hardest child's and half the rest: its checks often lead to the same
    // positions (one piece from several distances, a square reached by a
    // drop or a move), and their whole sum would count those again.
    // A square's drops and its futile test count as one item of the
    // defender's node: mated when either is, refuted when both are.
    int best = -1, bestOther = -1;  // the child to search; for a square, the other way
    std::uint32_t bestValue = kInfinite + 1u, second = kInfinite;
    std::uint32_t least = kInfinite, most = 0, total = 0;
    bool open = false;
    bool settled = false;  // a child decides the node
    const auto count = [&](std::uint32_t pnOf, std::uint32_t dnOf, int child, int other) {
      const std::uint32_t decide = attacker ? pnOf : dnOf;  // 0: this one decides
      const std::uint32_t rest = attacker ? dnOf : pnOf;
      least = std::min(least, decide);
      if (decide == 0) settled = true;
      if (rest != 0) {
        most = std::max(most, rest);
        total = Sum(total, rest);
        open = true;
      }
      if (decide < bestValue) {
        second = bestValue;
        bestValue = decide;
        best = child;
        bestOther = other;
      } else if (decide < second) {
        second = decide;
      }
    };
    for (int i = 0; i < static_cast<int>(f.children.size()); ++i) {
      const Child& c = f.children[i];
      if (attacker || (!c.futile && c.group < 0)) count(c.pn, c.dn, i, -1);
    }
    if (!attacker)
      for (int g = 0; g < static_cast<int>(f.futileOf.size()); ++g) {
        if (f.GroupProven(g)) continue;
        const int fi = f.futileOf[g], di = f.firstOpen[g];
        const Child &futile = f.children[fi], &drop = f.children[di];
        // The way nearer a proof is searched first; the futile test on a tie.
        if (futile.dn == 0) {  // the test failed: the drops count as they are
          count(drop.pn, drop.dn, di, -1);
          continue;
        }
        const bool viaDrop = drop.pn < futile.pn;
        count(std::min(futile.pn, drop.pn), Sum(futile.dn, drop.dn), viaDrop ? di : fi, viaDrop ? fi : di);
      }
    // Decided by one child, the other number is infinite; with every child
    // lost, it is 0.
    const std::uint32_t all =
        settled ? kInfinite
        : !open ? 0
                : std::min<std::uint32_t>(attacker ? most + (total - most) / 2 : total, kInfinite - 1);
    pn = attacker ? least : all;
    dn = attacker ? all : least;
    if (pn == 0 || dn == 0 || pn >= thpn || dn >= thdn || Abort()) break;
    Child& c = f.children[best];
    second = std::min<std::uint32_t>(second, kInfinite - 1);
    std::uint32_t childPn, childDn;
    if (attacker) {
      childPn = static_cast<std::uint32_t>(std::min<std::uint64_t>(thpn, second + Margin(second) + 1));
      childDn = thdn >= kInfinite ? kInfinite : thdn - dn + c.dn;
    } else if (bestOther < 0) {
      childDn = std::min<std::uint32_t>(thdn, second + second / 4 + 1);
      childPn = thpn >= kInfinite ? kInfinite : thpn - pn + c.pn;
    } else {
      // A square's way: the item's thresholds, then those of the one way
      // within it, as at an attacker's node.
      const Child& other = f.children[bestOther];
      const std::uint32_t otherPn = std::min<std::uint32_t>(other.pn, kInfinite - 1);
      const std::uint32_t itemDn = bestValue;
      const std::uint32_t itemThdn = std::min<std::uint32_t>(thdn, second + second / 4 + 1);
      const std::uint32_t itemThpn = thpn >= kInfinite ? kInfinite : thpn - pn + c.pn;
      childPn = std::min<std::uint32_t>(itemThpn, otherPn + otherPn / 4 + 1);
      childDn = itemThdn >= kInfinite ? kInfinite
                                      : static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                            std::uint64_t{itemThdn} - itemDn + c.dn, kInfinite));
    }
    Position next = pos;
    if (c.futile) next.SetToMove(shogi::kAttacker);
    next.Play(c.move);
    Mid(next, ply + 1, c.futile ? limit : limit - 1, childPn, childDn, c);
  }

  if (expanded) f.DelayDrops();
  --pathBoards_[out.key >> kPathShift];
  path_.pop_back();
  pathSums_.pop_back();
  out.work = static_cast<std::uint32_t>(std::min<std::uint64_t>(nodes_ - start, 0xFFFFFFFF));
  if (!expanded) {
    if (out.pn == 0) table_.StoreProven(out.key, out.result, out.length, out.work);
    return;  // a disproof found at once costs less than a table entry
  }
  out.pn = pn;
  out.dn = dn;
  if (pn == 0) {
    ProvenResult(pos, f, out);
    table_.StoreProven(out.key, out.result, out.length, out.work);
  } else if (dn == 0) {
    DisprovenResult(pos, f, out);
    if (out.loop >= ply) out.loop = kNoLoop;  // a loop back to this node: no help to the attacker from here
    if (out.loop == kNoLoop) {
      table_.StoreDisproven(out.key, out.result, out.length, out.work);
      if (!disproven_.words.empty()) disproven_.Add(out.key);
    } else if (out.length > 0) {
      loopFilter_.Add(out.key);
      LoopDisproof& d = LoopDisproofOf(out.key);
      d = {out.key,
           out.hand.Bits(),
           PathSum(out.loop),
           static_cast<std::uint16_t>(ply - out.loop),
           static_cast<std::uint16_t>(std::min(out.length, kNoBound)),
           problem_};
    }
  } else {
    table_.StoreOpen(out.key, out.hand, pn, dn, limit, out.work);
  }
}

namespace {

// The attacker's hand tells the defender's only among positions of one set
// of pieces: positions of problems with other sets never meet.
std::uint64_t SetKey(const Position& pos) {
  std::uint64_t set = 0x84222325CBF29CE4ull;
  int counts[8] = {};
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) {
      const shogi::Cell c = pos.At(shogi::MakeSquare(file, rank));
      if (shogi::IsPiece(c)) ++counts[shogi::HandKind(shogi::CodeOf(c))];
    }
  for (int k = shogi::kPawn; k <= shogi::kRook; ++k) {
    counts[k] += pos.HandCount(shogi::kAttacker, k) + pos.HandCount(shogi::kDefender, k);
    set = (set ^ static_cast<std::uint64_t>(counts[k] + 1)) * 0x100000001B3ull;
  }
  return set ^ (set >> 29);
}

// A mate from the attacker's move takes an odd number of plies, one from the
// defender's an even number (a futile drop and its capture count none): a
// limit of the other parity asks no more than the one below it, and taken
// as that, it finds what searches within that one stored.
int ParityLimit(const Position& pos, int limit) {
  const int parity = pos.ToMove() == shogi::kAttacker ? 1 : 0;
  return limit >= 0 && (limit & 1) != parity ? limit - 1 : limit;
}

}  // namespace

Outcome Solver::Known(const Position& pos, int limit, int& length) const {
  limit = ParityLimit(pos, limit);
  const Probe p = table_.Look(pos.BoardKey() ^ SetKey(pos), Hand::Of(pos, shogi::kAttacker), limit);
  if (p.found && p.pn == 0) {
    length = p.length;
    return Outcome::kProven;
  }
  return p.found && p.dn == 0 ? Outcome::kDisproven : Outcome::kUnknown;
}

Outcome Solver::Search(const Position& pos, int limit, int& length, std::uint64_t cap) {
  if (aborted_) return Outcome::kUnknown;
  bounded_ = limit < kMaxLength - 1;
  limit = ParityLimit(pos, limit);
  Child root;
  setKey_ = SetKey(pos);
  root.key = pos.BoardKey() ^ setKey_;
  root.hand = Hand::Of(pos, shogi::kAttacker);
  const Probe p = table_.Look(root.key, root.hand, limit);
  if (p.found && p.pn == 0) {
    length = p.length;
    return Outcome::kProven;
  }
  if (p.found && p.dn == 0) {
    lastBound_ = p.length;
    return Outcome::kDisproven;
  }
  // A capped search leaves open entries of its limit: they guide only
  // searches with no more plies left.
  capEnd_ = cap == 0 ? 0 : nodes_ + cap;
  Mid(pos, 0, limit, kInfinite, kInfinite, root);
  capEnd_ = 0;
  capped_ = false;
  lastBound_ = root.length;
  if (root.pn == 0) {
    length = root.length;
    return Outcome::kProven;
  }
  return root.dn == 0 ? Outcome::kDisproven : Outcome::kUnknown;
}

}  // namespace ranzo::mate
