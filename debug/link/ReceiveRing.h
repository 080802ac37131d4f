// The receive ring of the target link: 32768 received bytes, each with the run-stopwatch time
// at which it arrived. The port's reader thread fills it and blocks while it is full, so a
// burst the user-interface thread has not yet taken is held back, never dropped; the link takes
// bytes out with a bounded wait. Free and filled slots behave as the two counting semaphores of
// a classic producer/consumer ring.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qor {

class ClockIf;

struct ReceivedByte {
    uint8_t value = 0;
    double stamp = 0; // run-stopwatch milliseconds
};

class ReceiveRing {
public:
    static constexpr size_t Capacity = 32768;

    ReceiveRing();
    ReceiveRing(const ReceiveRing&) = delete;
    ReceiveRing& operator=(const ReceiveRing&) = delete;

    // Empties the ring and lets a producer in again; only while no producer runs.
    void Clear();

    // Producer side (the reader thread). Waits while the ring is full; false when the wait was
    // ended by `StopProducer`.
    bool Put(uint8_t value, double stamp);
    // Wakes a consumer once a block has been stored.
    void Publish();
    // Ends a producer's wait for a free slot, now and until the next `Clear`.
    void StopProducer();

    // Producer and consumer on one thread (the modem-line transport): false when full.
    bool PutWithoutWaiting(uint8_t value, double stamp);

    // Consumer side. Waits until a byte is there, `timeoutMs` have passed on `clock` (see
    // LinkDeadline.h), or `giveUp` is set.
    bool Take(ReceivedByte& out, const ClockIf& clock, uint64_t timeoutMs, const std::atomic<bool>& giveUp);
    bool TryTake(ReceivedByte& out);
    // Waits until at least `count` bytes are there or `until` has come; answers the count then.
    size_t WaitForCount(size_t count, std::chrono::steady_clock::time_point until);
    // Wakes a waiting consumer so it can look at its give-up flag.
    void WakeConsumer();

    // Read without the lock, as the link polls it.
    size_t Count() const { return count_.load(); }

private:
    bool TakeLocked(ReceivedByte& out);

    std::vector<ReceivedByte> slots_;
    size_t readIndex_ = 0;
    size_t writeIndex_ = 0;
    std::atomic<size_t> count_{0};
    bool producerStopped_ = false;
    std::mutex mutex_;
    std::condition_variable freeSlot_;
    std::condition_variable filledSlot_;
};

} // namespace qor
