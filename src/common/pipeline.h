// A ring of slots between one producer and one or more consumers: the
// producer fills slots in order while the consumers work on the ones before,
// each on a slot of its own, so that reading and preparing problems overlaps
// with writing their files, and files with each other. Whatever order the
// consumers finish in, the slots are emitted (the console lines printed) in
// the order they were filled.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ranzo {

template <typename Slot>
class Pipeline {
 public:
  // budget: the weight (bytes, say) of the slots filled and not yet emitted
  // beyond which the producer waits; one slot always passes.
  explicit Pipeline(std::size_t size, std::size_t budget = SIZE_MAX)
      : slots_(new Slot[size]),
        done_(new bool[size]()),
        weights_(new std::size_t[size]()),
        size_(size),
        budget_(budget) {}

  // The next slot to fill; nullptr once the consumers have stopped. A full
  // ring is waited on until half of it is free again: one wake-up for many
  // slots. So is a ring whose weight is over the budget, until it is within.
  Slot* Acquire() {
    std::unique_lock lock(mutex_);
    if (filled_ - emptied_ == size_ || weight_ > budget_)
      Wait(lock, producerWaits_, [this] { return Room() || stopped_; });
    return stopped_ ? nullptr : &slots_[filled_ % size_];
  }
  // The slot from Acquire is filled, with its weight. One waiting consumer
  // is enough to take it, and no one else waits while the producer publishes.
  void Publish(std::size_t weight = 0) {
    std::unique_lock lock(mutex_);
    weights_[filled_ % size_] = weight;
    weight_ += weight;
    ++filled_;
    if (consumersWait_ > 0) {
      lock.unlock();
      changed_.notify_one();
    }
  }
  // No more slots will be filled.
  void Close() { Set(closed_); }

  // The next filled slot no consumer has taken; nullptr once all are taken
  // and the ring is closed, or stopped. An empty ring is waited on until a
  // slot is filled.
  Slot* Take() {
    std::unique_lock lock(mutex_);
    Wait(lock, consumersWait_, [this] { return taken_ < filled_ || closed_ || stopped_; });
    if (stopped_ || taken_ == filled_) return nullptr;
    return &slots_[taken_++ % size_];
  }
  // The slot from Take is done. Every done slot from the oldest on is passed
  // to emit, in order, by one consumer at a time (whichever finds the oldest
  // done), then may be filled again.
  template <typename Emit>
  void Finish(Slot* slot, Emit emit) {
    std::unique_lock lock(mutex_);
    done_[static_cast<std::size_t>(slot - slots_.get())] = true;
    if (emitting_) return;  // the consumer emitting takes this one in its turn
    emitting_ = true;
    for (std::size_t at; done_[at = emptied_ % size_];) {
      done_[at] = false;
      lock.unlock();
      emit(slots_[at]);
      lock.lock();
      ++emptied_;
      weight_ -= weights_[at];
      if (producerWaits_ > 0 && Room()) {
        lock.unlock();
        changed_.notify_all();
        lock.lock();
      }
    }
    emitting_ = false;
  }
  // The consumers give up: the producer's Acquire returns nullptr, and Take.
  void Stop() { Set(stopped_); }

 private:
  // Waits only where it must, and says so, so that the other side wakes it
  // only then: most slots pass without a system call.
  template <typename Ready>
  void Wait(std::unique_lock<std::mutex>& lock, int& waiting, Ready ready) {
    while (!ready()) {
      ++waiting;
      changed_.wait(lock);
      --waiting;
    }
  }
  bool Room() const { return filled_ == emptied_ || (filled_ - emptied_ <= size_ / 2 && weight_ <= budget_); }
  void Set(bool& flag) {
    {
      std::lock_guard lock(mutex_);
      flag = true;
    }
    changed_.notify_all();
  }

  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<bool[]> done_;  // taken and done, not yet emitted
  std::unique_ptr<std::size_t[]> weights_;
  std::size_t size_;
  std::size_t budget_;
  std::size_t weight_ = 0;  // of the slots filled and not yet emitted
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t filled_ = 0;
  std::size_t taken_ = 0;
  std::size_t emptied_ = 0;  // emitted
  bool closed_ = false;
  bool stopped_ = false;
  bool emitting_ = false;
  int producerWaits_ = 0;
  int consumersWait_ = 0;
};

}  // namespace ranzo
