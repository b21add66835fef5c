#include "mate/table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ranzo::mate {

Table::Table(std::size_t bytes) {
  std::size_t clusters = 1;
  while (clusters * 2 * kWays * sizeof(Entry) <= bytes) clusters *= 2;
  size_ = clusters * kWays;
  entries_ = static_cast<Entry*>(std::calloc(size_, sizeof(Entry)));
  if (entries_ == nullptr) throw std::bad_alloc();
  mask_ = clusters - 1;
}

Table::~Table() { std::free(entries_); }

void Table::Clear() {
  if (written_) std::memset(static_cast<void*>(entries_), 0, size_ * sizeof(Entry));
  written_ = false;
}

Probe Table::Look(std::uint64_t key, Hand hand, int limit) const {
  if (key == 0) key = 1;
  Probe best;
  const Entry* cluster = Cluster(key);
  for (std::size_t i = 0; i < kWays; ++i) {
    const Entry& e = cluster[i];
    if (e.key != key || !Live(e)) continue;
    if (e.Proven()) {
      if (hand.Covers(e.hand) && e.length <= limit && (best.pn != 0 || e.length < best.length))
        best = {0, kInfinite, e.length, e.hand, true};
    } else if (e.Disproven()) {
      if (e.hand.Covers(hand) && e.length >= limit && best.pn != 0)
        best = {kInfinite, 0, e.length, e.hand, true};
    } else if (e.hand == hand && best.pn != 0 && best.dn != 0) {
      best = {e.pn, e.dn, 0, e.hand, true};
    }
  }
  return best;
}

// The entry to write: the one of the same position and kind if there is
// one, else the least worth keeping.
Entry& Table::Slot(std::uint64_t key, Hand hand, Kind kind) {
  written_ = true;
  Entry* cluster = Cluster(key);
  const auto kindOf = [](const Entry& e) {
    return e.Proven() ? Kind::kProven : e.Disproven() ? Kind::kDisproven : Kind::kOpen;
  };
  for (std::size_t i = 0; i < kWays; ++i) {
    Entry& e = cluster[i];
    if (e.key == key && Live(e) && e.hand == hand && kindOf(e) == kind) return e;
  }
  // Open entries go first, then those of earlier problems, then the cheap.
  const auto worth = [&](const Entry& x) {
    return std::uint64_t(x.age == age_) << 40 | std::uint64_t(kindOf(x) != Kind::kOpen) << 39 |
           std::min<std::uint32_t>(x.work, 0xFFFFFFF);
  };
  Entry* victim = nullptr;
  for (std::size_t i = 0; i < kWays; ++i) {
    Entry& e = cluster[i];
    if (!Live(e)) return e;
    if (victim == nullptr || worth(e) < worth(*victim)) victim = &e;
  }
  return *victim;
}

void Table::StoreProven(std::uint64_t key, Hand proofHand, int length, std::uint32_t work) {
  if (key == 0) key = 1;
  Entry& e = Slot(key, proofHand, Kind::kProven);
  if (e.key == key && Live(e) && e.length <= length) return;
  e = {key, proofHand, 0, kInfinite, work, static_cast<std::uint16_t>(std::min(length, kNoBound - 1)), age_};
}

void Table::StoreDisproven(std::uint64_t key, Hand disproofHand, int bound, std::uint32_t work) {
  if (key == 0) key = 1;
  if (bound < 0) return;
  Entry& e = Slot(key, disproofHand, Kind::kDisproven);
  if (e.key == key && Live(e) && e.length >= bound) return;
  e = {key, disproofHand, kInfinite, 0, work, static_cast<std::uint16_t>(std::min(bound, kNoBound)), age_};
}

void Table::StoreOpen(std::uint64_t key, Hand hand, std::uint32_t pn, std::uint32_t dn, std::uint32_t work) {
  if (key == 0) key = 1;
  Entry& e = Slot(key, hand, Kind::kOpen);
  e = {key, hand, pn, dn, work, 0, age_};
}

}  // namespace ranzo::mate
