#include "mate/table.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ranzo::mate {

namespace {

constexpr std::size_t kFirstClusters = std::size_t{1} << 14;  // 4 MB

}  // namespace

Table::Table(std::size_t bytes) {
  std::size_t clusters = 1;
  while (clusters * 2 * sizeof(Cluster) <= bytes) clusters *= 2;
  size_ = clusters * kWays;
  capacity_ = clusters;
  mask_ = std::min<std::size_t>(clusters, kFirstClusters) - 1;
  reached_ = mask_ + 1;
#if defined(MADV_HUGEPAGE)
  // Probes land anywhere in the table: on pages of 4 KB nearly every one
  // would miss the TLB as well as the cache. Anonymous pages come zeroed
  // and are touched only as entries are written.
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  mapped_ = clusters * sizeof(Cluster) + kHuge;
  memory_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory_ == MAP_FAILED) throw std::bad_alloc();
  void* start = memory_;
  std::size_t space = mapped_;
  clusters_ = static_cast<Cluster*>(std::align(kHuge, clusters * sizeof(Cluster), start, space));
  madvise(clusters_, clusters * sizeof(Cluster), MADV_HUGEPAGE);
#else
  // One cluster more, to start the clusters on a cache line.
  memory_ = std::calloc(clusters + 1, sizeof(Cluster));
  if (memory_ == nullptr) throw std::bad_alloc();
  void* start = memory_;
  std::size_t space = (clusters + 1) * sizeof(Cluster);
  clusters_ = static_cast<Cluster*>(std::align(alignof(Cluster), clusters * sizeof(Cluster), start, space));
#endif
}

Table::~Table() {
#if defined(MADV_HUGEPAGE)
  munmap(memory_, mapped_);
#else
  std::free(memory_);
#endif
}

void Table::Clear() {
  if (written_) std::memset(static_cast<void*>(clusters_), 0, reached_ * sizeof(Cluster));
  written_ = false;
  mask_ = std::min(capacity_, kFirstClusters) - 1;
  reached_ = mask_ + 1;
  used_ = 0;
  counts_ = {};
}

void Table::NextAge() {
  if (++age_ == 0 && isolated_) {  // the old ages would pass for new ones
    Clear();
    return;
  }
  if (isolated_) {
    mask_ = std::min(capacity_, kFirstClusters) - 1;
    used_ = 0;
  }
}

void Table::Grow() {
  const std::size_t active = mask_ + 1;
  used_ = 0;
  for (std::size_t c = 0; c < active; ++c) {
    Cluster& cluster = clusters_[c];
    for (std::size_t i = 0; i < kWays; ++i) {
      if (cluster.keys[i] == 0) continue;
      if (cluster.entries[i].age != age_) {
        cluster.keys[i] = 0;
        cluster.entries[i] = Entry{};
      } else {
        ++used_;
      }
    }
  }
  if (used_ <= active * kWays / 4 || active == capacity_) {
    if (active == capacity_) used_ = 0;  // the whole table: replacement from here on
    return;
  }
  // Twice the clusters: an entry moves to the upper half when its key has
  // the new bit of the index, to the same way.
  for (std::size_t c = 0; c < active; ++c) {
    Cluster& from = clusters_[c];
    Cluster& to = clusters_[c + active];
    for (std::size_t i = 0; i < kWays; ++i) {
      if (from.keys[i] == 0 || (from.keys[i] & active) == 0) continue;
      to.keys[i] = from.keys[i];
      to.entries[i] = from.entries[i];
      from.keys[i] = 0;
      from.entries[i] = Entry{};
    }
  }
  mask_ = 2 * active - 1;
  reached_ = std::max(reached_, 2 * active);
}

Probe Table::Look(std::uint64_t key, Hand hand, int limit) const {
  if (key == 0) key = 1;
  Probe best;
  const Cluster& cluster = ClusterOf(key);
  for (std::size_t i = 0; i < kWays; ++i) {
    if (cluster.keys[i] != key || !Live(cluster, i)) continue;
    const Entry& e = cluster.entries[i];
    if (e.Proven()) {
      if (hand.Covers(e.hand) && e.length <= limit && (best.pn != 0 || e.length < best.length))
        best = {0, kInfinite, e.length, e.hand, true};
    } else if (e.Disproven()) {
      if (e.hand.Covers(hand) && e.length >= limit && best.pn != 0)
        best = {kInfinite, 0, e.length, e.hand, true};
    } else if (e.hand == hand && e.length >= limit && best.pn != 0 && best.dn != 0) {
      best = {e.pn, e.dn, 0, e.hand, true};
    }
  }
  ++counts_.looks;
  counts_.found += best.found;
  counts_.decided += best.found && (best.pn == 0 || best.dn == 0);
  return best;
}

// The entry to write: the one of the same position and kind if there is
// one, else the least worth keeping. Its key is set on return.
Entry& Table::Slot(std::uint64_t key, Hand hand, Kind kind) {
  written_ = true;
  Cluster& cluster = ClusterOf(key);
  const auto kindOf = [](const Entry& e) {
    return e.Proven() ? Kind::kProven : e.Disproven() ? Kind::kDisproven : Kind::kOpen;
  };
  for (std::size_t i = 0; i < kWays; ++i) {
    Entry& e = cluster.entries[i];
    if (cluster.keys[i] == key && Live(cluster, i) && e.hand == hand && kindOf(e) == kind) return e;
  }
  // Open entries go first, then those of earlier problems, then the cheap.
  const auto worth = [&](const Entry& x) {
    return std::uint64_t(x.age == age_) << 40 | std::uint64_t(kindOf(x) != Kind::kOpen) << 39 |
           std::min<std::uint32_t>(x.work, 0xFFFFFFF);
  };
  std::size_t victim = kWays;
  bool free = false;
  for (std::size_t i = 0; i < kWays; ++i) {
    if (!Live(cluster, i)) {
      victim = i;
      free = true;
      ++used_;
      break;
    }
    if (victim == kWays || worth(cluster.entries[i]) < worth(cluster.entries[victim])) victim = i;
  }
  ++counts_.stores;
  counts_.replaced += !free;
  cluster.keys[victim] = key;
  cluster.entries[victim] = Entry{};
  return cluster.entries[victim];
}

void Table::StoreProven(std::uint64_t key, Hand proofHand, int length, std::uint32_t work) {
  if (key == 0) key = 1;
  Room();
  Entry& e = Slot(key, proofHand, Kind::kProven);
  if (e.Proven() && e.length <= length) return;
  e = {proofHand, 0, kInfinite, work, static_cast<std::uint16_t>(std::min(length, kNoBound - 1)), age_};
}

void Table::StoreDisproven(std::uint64_t key, Hand disproofHand, int bound, std::uint32_t work) {
  if (key == 0) key = 1;
  if (bound < 0) return;
  Room();
  Entry& e = Slot(key, disproofHand, Kind::kDisproven);
  if (e.Disproven() && e.length >= bound) return;
  e = {disproofHand, kInfinite, 0, work, static_cast<std::uint16_t>(std::min(bound, kNoBound)), age_};
}

void Table::StoreOpen(std::uint64_t key, Hand hand, std::uint32_t pn, std::uint32_t dn, int limit,
                      std::uint32_t work) {
  if (key == 0) key = 1;
  Room();
  Entry& e = Slot(key, hand, Kind::kOpen);
  e = {hand, pn, dn, work, static_cast<std::uint16_t>(std::clamp(limit, 0, kNoBound)), age_};
}

}  // namespace ranzo::mate
