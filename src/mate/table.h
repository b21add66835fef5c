// The transposition table: what is known of a position (board and side to
// move, and the attacker's hand), kept across the searches of one problem.
//
// A proven entry holds its proof hand (the least the attacker needs: any
// hand covering it mates as well, within the same length) and the length of
// the proof found; a disproven entry its disproof hand (any hand it covers
// fails as well) and the length within which no mate exists; an open entry
// the exact hand, its proof and disproof numbers and the plies that were
// left: they guide only a search with no more plies left (one with more
// has a deeper tree, whose numbers those would understate).
#pragma once

#include <cstddef>
#include <cstdint>

#include "mate/hand.h"

namespace ranzo::mate {

constexpr std::uint32_t kInfinite = 0x7FFFFFFF;
constexpr int kNoBound = 0xFFFF;  // a disproof of any length: no mate at all

// An entry without its key: the keys of a cluster share one cache line, so
// that a probe that finds nothing reads that line alone.
struct Entry {
  Hand hand;
  std::uint32_t pn = 1, dn = 1;
  std::uint32_t work = 0;    // nodes searched under it, for replacement
  std::uint16_t length = 0;  // proven: the proof's; disproven: no mate within it; open: the limit
  std::uint16_t age = 0;

  bool Proven() const { return pn == 0; }
  bool Disproven() const { return dn == 0; }
};

// What the table says of a position searched within a length.
struct Probe {
  std::uint32_t pn = 1, dn = 1;
  int length = 0;  // proven: the proof's length; disproven: the bound
  Hand hand;       // proven: proof hand; disproven: disproof hand
  bool found = false;
};

class Table {
 public:
  explicit Table(std::size_t bytes);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // The best the table knows of the position for a search within limit.
  Probe Look(std::uint64_t key, Hand hand, int limit) const;

  void StoreProven(std::uint64_t key, Hand proofHand, int length, std::uint32_t work);
  void StoreDisproven(std::uint64_t key, Hand disproofHand, int bound, std::uint32_t work);
  void StoreOpen(std::uint64_t key, Hand hand, std::uint32_t pn, std::uint32_t dn, int limit,
                 std::uint32_t work);

  // Brings the position's cluster towards the cache ahead of a Look.
  void Prefetch(std::uint64_t key) const { __builtin_prefetch(&ClusterOf(key == 0 ? 1 : key)); }

  void Clear();
  // A new problem: entries of the last become the first to be replaced;
  // isolated, they are taken for empty slots and the region in use starts
  // small again, so that the problem sees the table as a fresh one.
  void NextAge();
  void Isolate(bool isolated) { isolated_ = isolated; }
  std::size_t Size() const { return size_; }

  // Counts since the last Clear, for measuring: the looks, those that found
  // an entry, those that found one decided; the entries made (not those
  // updated in place), those made in place of a live entry.
  struct Counts {
    std::uint64_t looks = 0, found = 0, decided = 0, stores = 0, replaced = 0;
  };
  const Counts& Counted() const { return counts_; }

 private:
  static constexpr std::size_t kWays = 8;
  struct alignas(64) Cluster {
    std::uint64_t keys[kWays];  // 0: unused
    Entry entries[kWays];
  };
  Cluster& ClusterOf(std::uint64_t key) { return clusters_[key & mask_]; }
  const Cluster& ClusterOf(std::uint64_t key) const { return clusters_[key & mask_]; }
  enum class Kind { kOpen, kProven, kDisproven };
  bool Live(const Cluster& c, std::size_t i) const {
    return c.keys[i] != 0 && (!isolated_ || c.entries[i].age == age_);
  }
  Entry& Slot(std::uint64_t key, Hand hand, Kind kind);
  // Before a store: a region grown full enough drops the entries of earlier
  // problems, and doubles while it is still crowded, up to the whole table.
  void Room() {
    if (used_ > (mask_ + 1) * kWays / 2) Grow();
  }
  void Grow();

  // Zeroed memory: an all-zero cluster is an unused one, and the
  // pages are touched only as entries are written.
  void* memory_ = nullptr;
  std::size_t mapped_ = 0;
  Cluster* clusters_ = nullptr;
  std::size_t size_ = 0;
  bool written_ = false;  // Clear has nothing to do until an entry is
  // The clusters in use are the first mask_ + 1: a small problem works in a
  // few of them, in the cache, and touches few pages.
  std::uint64_t mask_ = 0;
  std::size_t capacity_ = 0;  // clusters
  std::size_t reached_ = 0;   // clusters ever used since the last Clear
  std::size_t used_ = 0;      // entries with a key among the clusters in use
  std::uint16_t age_ = 0;
  bool isolated_ = false;
  mutable Counts counts_;
};

}  // namespace ranzo::mate
