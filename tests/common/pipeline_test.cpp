#include "common/pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace ranzo {
namespace {

struct Item {
  int number = 0;
};

// Consumers that finish out of order (every third item much later than the
// rest) on a ring far smaller than the run: the items are emitted each once,
// in the order filled, one emit at a time.
TEST(Pipeline, EmitsInFillOrderWhateverOrderTheConsumersFinishIn) {
  const struct {
    std::size_t ring;
    int consumers;
  } kCases[] = {{2, 1}, {4, 3}, {16, 8}, {5, 4}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ring);
    SCOPED_TRACE(c.consumers);
    constexpr int kItems = 300;
    Pipeline<Item> pipeline(c.ring);
    std::vector<int> emitted;
    std::atomic<int> emitting{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(c.consumers));
    for (int t = 0; t < c.consumers; ++t) {
      threads.emplace_back([&] {
        while (Item* item = pipeline.Take()) {
          if (item->number % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
          pipeline.Finish(item, [&](Item& done) {
            if (emitting.fetch_add(1) != 0) overlapped = true;
            emitted.push_back(done.number);
            emitting.fetch_sub(1);
          });
        }
      });
    }
    for (int n = 0; n < kItems; ++n) {
      Item* slot = pipeline.Acquire();
      ASSERT_NE(slot, nullptr);
      slot->number = n;
      pipeline.Publish();
    }
    pipeline.Close();
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(emitted.size(), static_cast<std::size_t>(kItems));
    for (int n = 0; n < kItems; ++n) ASSERT_EQ(emitted[static_cast<std::size_t>(n)], n);
  }
}

}  // namespace
}  // namespace ranzo
