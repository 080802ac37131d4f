#include "debug/link/ReceiveRing.h"

#include "debug/link/LinkDeadline.h"

namespace qor {
namespace {
// How often a waiting consumer looks at the injected clock.
constexpr uint64_t ClockCheckMilliseconds = 10;
} // namespace

ReceiveRing::ReceiveRing() : slots_(Capacity) {}

void ReceiveRing::Clear() {
    std::lock_guard lock(mutex_);
    readIndex_ = writeIndex_ = 0;
    count_ = 0;
    producerStopped_ = false;
}

bool ReceiveRing::Put(uint8_t value, double stamp) {
    std::unique_lock lock(mutex_);
    freeSlot_.wait(lock, [&] { return producerStopped_ || count_.load() < Capacity; });
    if (producerStopped_)
        return false;
    slots_[writeIndex_] = {value, stamp};
    writeIndex_ = (writeIndex_ + 1) % Capacity;
    ++count_;
    return true;
}

void ReceiveRing::Publish() {
    filledSlot_.notify_all();
}

void ReceiveRing::StopProducer() {
    {
        std::lock_guard lock(mutex_);
        producerStopped_ = true;
    }
    freeSlot_.notify_all();
}

bool ReceiveRing::PutWithoutWaiting(uint8_t value, double stamp) {
    std::lock_guard lock(mutex_);
    if (count_.load() >= Capacity)
        return false;
    if (count_.load() == 0)
        readIndex_ = writeIndex_ = 0;
    slots_[writeIndex_] = {value, stamp};
    writeIndex_ = (writeIndex_ + 1) % Capacity;
    ++count_;
    return true;
}

bool ReceiveRing::TakeLocked(ReceivedByte& out) {
    if (count_.load() == 0)
        return false;
    out = slots_[readIndex_];
    readIndex_ = (readIndex_ + 1) % Capacity;
    --count_;
    freeSlot_.notify_one();
    return true;
}

bool ReceiveRing::Take(ReceivedByte& out, const ClockIf& clock, uint64_t timeoutMs, const std::atomic<bool>& giveUp) {
    LinkDeadline deadline(clock, timeoutMs);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (TakeLocked(out))
            return true;
        if (giveUp.load() || deadline.Passed())
            return false;
        filledSlot_.wait_until(lock, deadline.NextLook(ClockCheckMilliseconds));
    }
}

bool ReceiveRing::TryTake(ReceivedByte& out) {
    std::lock_guard lock(mutex_);
    return TakeLocked(out);
}

size_t ReceiveRing::WaitForCount(size_t count, std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    filledSlot_.wait_until(lock, until, [&] { return count_.load() >= count; });
    return count_.load();
}

void ReceiveRing::WakeConsumer() {
    std::lock_guard lock(mutex_);
    filledSlot_.notify_all();
}

} // namespace qor
