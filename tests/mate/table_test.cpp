#include "mate/table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ranzo::mate {
namespace {

// Keys spread as the search's are: every bit of the index in use.
std::uint64_t KeyOf(std::uint64_t i) {
  std::uint64_t z = (i + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  return z ^ (z >> 27);
}

Hand HandOf(std::uint64_t i) {
  Hand h;
  h.Set(shogi::kPawn, static_cast<int>(i % 3));
  h.Set(shogi::kGold, static_cast<int>(i % 2));
  return h;
}

// Far more entries than the first region holds, fewer than the table: the
// region grows several times, and the entries must still be found where
// they were stored, with what they said, through each split of the
// clusters. A few (about 1 %) are replaced in clusters that fill up before
// a growth; a split that put entries in the wrong half would lose half.
TEST(Table, KeepsItsEntriesWhileItsRegionGrows) {
  Table table(std::size_t{64} << 20);
  constexpr std::uint64_t kEntries = 300'000;
  for (std::uint64_t i = 0; i < kEntries; ++i) {
    switch (i % 3) {
      case 0:
        table.StoreProven(KeyOf(i), HandOf(i), static_cast<int>(i % 50), 1);
        break;
      case 1:
        table.StoreDisproven(KeyOf(i), HandOf(i), static_cast<int>(i % 50), 1);
        break;
      default:
        table.StoreOpen(KeyOf(i), HandOf(i), 3, 5, 40, 1);
        break;
    }
  }
  int lost = 0;
  for (std::uint64_t i = 0; i < kEntries; ++i) {
    const Hand hand = HandOf(i);
    const int length = static_cast<int>(i % 50);
    switch (i % 3) {
      case 0: {
        const Probe p = table.Look(KeyOf(i), hand, length);
        if (!p.found || p.pn != 0 || p.length != length || !(p.hand == hand)) ++lost;
        // A proof longer than the limit asked for is no answer.
        if (length > 0) {
          EXPECT_FALSE(table.Look(KeyOf(i), hand, length - 1).found) << i;
        }
        break;
      }
      case 1: {
        const Probe p = table.Look(KeyOf(i), hand, length);
        if (!p.found || p.dn != 0 || p.length != length) ++lost;
        // No mate within the bound says nothing of a longer limit.
        EXPECT_FALSE(table.Look(KeyOf(i), hand, length + 1).found) << i;
        break;
      }
      default: {
        const Probe p = table.Look(KeyOf(i), hand, 40);
        if (!p.found || p.pn != 3 || p.dn != 5) ++lost;
        // Open numbers guide no search with more plies left than theirs.
        EXPECT_FALSE(table.Look(KeyOf(i), hand, 41).found) << i;
        break;
      }
    }
  }
  EXPECT_LT(lost, static_cast<int>(kEntries / 20));
}

// Hand dominance through the table: a proof holds for any hand covering
// its proof hand, a disproof for any hand its disproof hand covers.
TEST(Table, AnswersForDominatedHands) {
  Table table(std::size_t{1} << 20);
  Hand proof, disproof;
  proof.Set(shogi::kGold, 1);
  disproof.Set(shogi::kPawn, 2);
  table.StoreProven(11, proof, 5, 1);
  table.StoreDisproven(12, disproof, 9, 1);
  struct Case {
    std::uint64_t key;
    int pawns, golds;
    bool found;
  } const cases[] = {
      {11, 0, 1, true}, {11, 3, 2, true},  {11, 2, 0, false}, {12, 2, 0, true},
      {12, 0, 0, true}, {12, 3, 0, false}, {12, 1, 1, false},
  };
  for (const Case& c : cases) {
    Hand h;
    h.Set(shogi::kPawn, c.pawns);
    h.Set(shogi::kGold, c.golds);
    EXPECT_EQ(table.Look(c.key, h, 9).found, c.found) << c.key << " " << c.pawns << "P " << c.golds << "G";
  }
}

}  // namespace
}  // namespace ranzo::mate
