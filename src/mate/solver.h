// The mate solver: proof-number search, depth first (df-pn), on the rules
// engine, with a transposition table keyed by board and attacker's hand.
//
// The rules of length: the attacker checks at every move and mates as fast
// as possible; the defender resists as long as possible. A drop between a
// line piece checking from afar and the king is a futile interposition when
// the position where the checking piece had come to that square instead (the
// dropped piece still the defender's) is mated within the length left: such
// a drop and its capture are not counted, so the drop's line counts as long
// as that position's. Among the defences of one length, the main line takes
// the one that leaves the attacker no piece in hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "mate/hand.h"
#include "mate/table.h"
#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::mate {

enum class Outcome { kProven, kDisproven, kUnknown };

struct Limits {
  std::uint64_t nodes = 100'000'000;  // per problem
  double seconds = 0;                 // per problem; 0: none
  // When set, called every 1024 nodes or so with the nodes searched so far
  // and the depth of the node at hand; true stops the search as a limit does.
  std::function<bool(std::uint64_t nodes, int depth)> poll;
};

// The length beyond which the solver does not look.
constexpr int kMaxLength = 4001;

class Solver {
 public:
  explicit Solver(std::size_t tableBytes);
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // Whether the attacker (or the defender, when it is to move: its king in
  // check) is mated within limit plies; on kProven, length is the proof's,
  // at most limit. kUnknown when the limits are hit first, or after cap
  // nodes (0: no cap) of this search: a cap stops this search alone, the
  // problem's limits are not taken as hit.
  Outcome Search(const shogi::Position& pos, int limit, int& length, std::uint64_t cap = 0);
  // What the table knows of the same question, without a search: kUnknown
  // when it knows nothing decided.
  Outcome Known(const shogi::Position& pos, int limit, int& length) const;

  // Futile interpositions counted as the rules of length say (true, the
  // default) or every interposition counted. Clears the table.
  void CountFutileDrops(bool rule);
  bool FutileRule() const { return futile_; }

  void SetLimits(const Limits& limits) { limits_ = limits; }
  // Each problem's search its own: nothing found for one is used for
  // another, so that its nodes and verdict do not depend on the problems
  // searched before (off by default: positions close to each other share).
  void IsolateProblems(bool isolate) { table_.Isolate(isolate); }
  // With every interposition counted (CountFutileDrops(false)), the
  // disproofs of rules' table hold here too: a mate is never shorter with
  // every interposition counted than by the rule, so no mate within a
  // length by the rule is none with every one counted. Null: none taken.
  void BorrowDisproofs(Solver* rules) {
    rules_ = rules;
    if (rules != nullptr && rules->disproven_.words.empty()) rules->disproven_.Keep();
  }
  bool Borrowing() const { return rules_ != nullptr && !futile_ && rules_->futile_; }
  // The start of a problem: the limits count from here.
  void StartProblem();
  bool LimitHit() const { return aborted_; }
  // After a disproof: the length within which no mate exists (kNoBound: none at all).
  int LastBound() const { return lastBound_; }
  std::uint64_t Nodes() const { return nodes_; }
  // What the table did since the last Clear, for measuring.
  const Table::Counts& TableCounts() const { return table_.Counted(); }

 private:
  struct Child;
  struct Frame;
  struct PathEntry {
    std::uint64_t key;
    Hand hand;
  };

  void Mid(const shogi::Position& pos, int ply, int limit, std::uint32_t thpn, std::uint32_t thdn,
           Child& out);
  bool Expand(const shogi::Position& pos, int limit, Child& out, Frame& f);
  void KeysAfter(const shogi::Position& pos, const shogi::MoveList& moves, std::uint64_t* keys) const;
  static void ProvenResult(const shogi::Position& pos, const Frame& f, Child& out);
  static void DisprovenResult(const shogi::Position& pos, const Frame& f, Child& out);
  void Settle(Child& c, int childLimit, const shogi::Position& parent, shogi::Side mover);
  static void SetProven(Child& c, int length, Hand hand);
  static void SetDisproven(Child& c, int length, Hand hand);
  static Hand AndProofHand(const shogi::Position& pos, Hand hand, Hand needed, bool interposable);
  int OnPath(std::uint64_t key, Hand hand) const;
  // How far a check's proof number may rise above the next best check's
  // before the attacker's node turns to that one. Within a limit most of the
  // work is refuting, every check in turn: a wide margin lets each check's
  // search go on instead of turning back and forth between large subtrees.
  // Without a limit, a narrow one keeps the search on the likeliest mate.
  std::uint64_t Margin(std::uint32_t second) const {
    return bounded_ ? std::uint64_t{second} * 3 / 2 : second / 4;
  }
  bool Abort();

  Table table_;
  Limits limits_;
  bool futile_ = true;
  bool aborted_ = false;
  const Solver* rules_ = nullptr;  // whose disproofs hold here too (see BorrowDisproofs)
  std::uint64_t capEnd_ = 0;       // the node count that stops the search at hand (0: none)
  bool capped_ = false;
  int lastBound_ = 0;
  bool bounded_ = false;      // the search at hand has a limit
  std::uint64_t setKey_ = 0;  // the set of pieces of the position searched, in every key
  std::uint64_t nodes_ = 0, nodeLimit_ = 0, nextPoll_ = 0;
  double deadline_ = 0;
  std::vector<PathEntry> path_;
  std::vector<std::uint16_t> pathBoards_;  // a count of path entries by key bits
  std::vector<Frame> frames_;
  // The counts of answers (or checks) of the children settled lately: a
  // node searched again settles its children again, most of them never
  // searched and so not in the table. A count is the position's own, so an
  // entry holds for every search.
  struct Counted {
    std::uint64_t key = 0, hand = 0;
    std::uint8_t count = 0;  // exact below cap; cap itself: that many or more
    std::uint8_t cap = 0;    // 0: empty
    bool boardMove = false;  // an answer that is no drop
  };
  // By the board alone, so that the slot is fetched with the table's
  // cluster as the node is expanded.
  Counted& CountedOf(std::uint64_t key) { return counted_[key >> (64 - kCountedBits)]; }
  static constexpr int kCountedBits = 15;
  std::vector<Counted> counted_;

  // Disproofs that rest on a repetition of a position on the path: not the
  // position's own, so not in the table. Each holds again wherever the last
  // span positions of the path are those it was found under (the same set,
  // compared by the sum of their mixed keys): every repetition it rests on
  // is there again, and positions added farther up only leave the attacker
  // fewer ways. A node searched again finds its children here.
  struct LoopDisproof {
    std::uint64_t key = 0, hand = 0;
    std::uint64_t under = 0;  // the path's span positions above it, summed
    std::uint16_t span = 0;   // 0: empty
    std::uint16_t bound = 0;
    std::uint32_t problem = 0;  // found for this problem: another's never holds
  };
  // By the board alone, so that the slot is fetched with the table's
  // cluster as the node is expanded.
  LoopDisproof& LoopDisproofOf(std::uint64_t key) { return loopDisproofs_[key >> loopShift_]; }
  const LoopDisproof* LoopDisproofFor(std::uint64_t key, Hand hand, int limit) const;
  // The sum of the mixed keys of the path's positions from ply from on.
  std::uint64_t PathSum(int from) const { return pathSums_.back() - pathSums_[from]; }
  std::vector<LoopDisproof> loopDisproofs_;  // a power of two, by the table's size
  // Boards marked for the problem, a bit each by bits of the key: a look
  // that the filter turns away touches no slot. Only the words written are
  // cleared between problems.
  template <int kWordBits>
  struct KeyFilter {
    std::vector<std::uint64_t> words;  // empty: not kept
    std::vector<std::uint32_t> written;
    void Keep() { words.assign(std::size_t{1} << kWordBits, 0); }
    static std::uint64_t Bit(std::uint64_t key) { return std::uint64_t{1} << (key >> 20 & 63); }
    static std::size_t Word(std::uint64_t key) { return key >> 26 & ((std::size_t{1} << kWordBits) - 1); }
    bool Has(std::uint64_t key) const { return (words[Word(key)] & Bit(key)) != 0; }
    void Add(std::uint64_t key) {
      std::uint64_t& w = words[Word(key)];
      if (w == 0) written.push_back(static_cast<std::uint32_t>(Word(key)));
      w |= Bit(key);
    }
    void Clear() {
      for (const std::uint32_t i : written) words[i] = 0;
      written.clear();
    }
  };
  // The boards with a repetition disproof's slot written (2^20 bits, in the
  // level-2 cache). A long problem writes a hundred thousand slots and more,
  // which left a filter of 4,096 bits passing 95 % of the looks, each then a
  // miss in the cache for a slot that held another board.
  KeyFilter<14> loopFilter_;
  // The boards stored disproven for the problem (2^23 bits), kept once a
  // solver borrows this one's disproofs: most of its looks find none, and
  // the table's clusters lie far out of the cache.
  KeyFilter<17> disproven_;
  int loopShift_ = 0;
  std::vector<std::uint64_t> pathSums_;  // by ply: the sum over the path above it
  std::uint32_t problem_ = 0;
};

}  // namespace ranzo::mate
