// A ring of slots between one producer and one consumer, in order: the
// producer fills a slot while the consumer empties the one before, so that
// reading and preparing problems overlaps with writing their files.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace ranzo {

template <typename Slot>
class Pipeline {
 public:
  explicit Pipeline(std::size_t size) : slots_(new Slot[size]), size_(size) {}

  // The next slot to fill; nullptr once the consumer has stopped. A full
  // ring is waited on until half of it is free again: one wake-up for many
  // slots.
  Slot* Acquire() {
    std::unique_lock lock(mutex_);
    if (filled_ - emptied_ == size_)
      Wait(lock, producerWaits_, [this] { return filled_ - emptied_ <= size_ / 2 || stopped_; });
    return stopped_ ? nullptr : &slots_[filled_ % size_];
  }
  // The slot from Acquire is filled.
  void Publish() {
    std::unique_lock lock(mutex_);
    ++filled_;
    if (consumerWaits_) {
      lock.unlock();
      changed_.notify_all();
    }
  }
  // No more slots will be filled.
  void Close() { Set(closed_); }

  // The next filled slot, in order; nullptr once all are emptied and closed.
  // An empty ring is waited on until a slot is filled.
  Slot* Next() {
    std::unique_lock lock(mutex_);
    Wait(lock, consumerWaits_, [this] { return emptied_ < filled_ || closed_; });
    return emptied_ < filled_ ? &slots_[emptied_ % size_] : nullptr;
  }
  // The slot from Next is emptied and may be filled again.
  void Release() {
    std::unique_lock lock(mutex_);
    ++emptied_;
    if (producerWaits_ && filled_ - emptied_ <= size_ / 2) {
      lock.unlock();
      changed_.notify_all();
    }
  }
  // The consumer gives up: the producer's Acquire returns nullptr.
  void Stop() { Set(stopped_); }

 private:
  // Waits only where it must, and says so, so that the other side wakes it
  // only then: most slots pass without a system call.
  template <typename Ready>
  void Wait(std::unique_lock<std::mutex>& lock, bool& waits, Ready ready) {
    while (!ready()) {
      waits = true;
      changed_.wait(lock);
      waits = false;
    }
  }
  void Set(bool& flag) {
    {
      std::lock_guard lock(mutex_);
      flag = true;
    }
    changed_.notify_all();
  }

  std::unique_ptr<Slot[]> slots_;
  std::size_t size_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t filled_ = 0;
  std::size_t emptied_ = 0;
  bool closed_ = false;
  bool stopped_ = false;
  bool producerWaits_ = false;
  bool consumerWaits_ = false;
};

}  // namespace ranzo
