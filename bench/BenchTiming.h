// The timing the benchmarks share: the best wall time of several runs of one piece of work, so
// that a busy machine's slow run does not count.
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>

namespace qor::bench {

inline double BestOfMilliseconds(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace qor::bench
