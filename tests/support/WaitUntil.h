// Waiting in a test for what another thread or process does: the condition is polled about every
// millisecond until it holds or `limit` has passed on the steady clock. The limit is generous, since
// a loaded machine (CTest's parallel jobs, a two-core CI runner) is many times slower than a quiet
// one; a test that passes never waits it out, so nothing is gained by a short one.
#pragma once
#include <chrono>
#include <thread>

namespace qor::test {

inline constexpr std::chrono::seconds GenerousWait{30};

// True as soon as `condition()` is; false when it still was not after `limit`.
template <typename Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds limit = GenerousWait) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace qor::test
