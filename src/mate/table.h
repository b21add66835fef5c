// The transposition table: what is known of a position (board and side to
// move, and the attacker's hand), kept across the searches of one problem.
//
// A proven entry holds its proof hand (the least the attacker needs: any
// hand covering it mates as well, within the same length) and the length of
// the proof found; a disproven entry its disproof hand (any hand it covers
// fails as well) and the length within which no mate exists; an open entry
// the exact hand and its proof and disproof numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mate/hand.h"

namespace ranzo::mate {

constexpr std::uint32_t kInfinite = 0x7FFFFFFF;
constexpr int kNoBound = 0xFFFF;  // a disproof of any length: no mate at all

struct Entry {
  std::uint64_t key = 0;  // 0: unused
  Hand hand;
  std::uint32_t pn = 1, dn = 1;
  std::uint32_t work = 0;    // nodes searched under it, for replacement
  std::uint16_t length = 0;  // proven: the proof's; disproven: no mate within it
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
  void StoreOpen(std::uint64_t key, Hand hand, std::uint32_t pn, std::uint32_t dn, std::uint32_t work);

  void Clear();
  // A new problem: entries of the last become the first to be replaced;
  // isolated, they are taken for empty slots, as in a fresh table.
  void NextAge() {
    if (++age_ == 0 && isolated_) Clear();  // old ages would pass for new ones
  }
  void Isolate(bool isolated) { isolated_ = isolated; }
  std::size_t Size() const { return size_; }

 private:
  static constexpr std::size_t kWays = 8;
  Entry* Cluster(std::uint64_t key) { return &entries_[(key & mask_) * kWays]; }
  const Entry* Cluster(std::uint64_t key) const { return &entries_[(key & mask_) * kWays]; }
  enum class Kind { kOpen, kProven, kDisproven };
  bool Live(const Entry& e) const { return e.key != 0 && (!isolated_ || e.age == age_); }
  Entry& Slot(std::uint64_t key, Hand hand, Kind kind);

  // Zeroed memory from calloc: an all-zero entry is an unused one, and the
  // pages are touched only as entries are written.
  Entry* entries_ = nullptr;
  std::size_t size_ = 0;
  bool written_ = false;  // Clear has nothing to do until an entry is
  std::uint64_t mask_ = 0;
  std::uint16_t age_ = 0;
  bool isolated_ = false;
};

}  // namespace ranzo::mate
