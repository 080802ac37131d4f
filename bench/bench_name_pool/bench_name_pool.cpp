// Interning cost of the name pool: a fresh pool against one reused through Reset, and look-ups
// of names already stored.
#include "common/NamePool.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> MakeNames(int count) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        names.push_back("label_" + std::to_string(k * 7919) + "_L");
    return names;
}

void BM_InternFreshPool(benchmark::State& state) {
    const auto names = MakeNames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        qor::NamePool pool;
        for (const auto& n : names)
            benchmark::DoNotOptimize(pool.Intern(n, true));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InternFreshPool)->Arg(1000)->Arg(10000);

void BM_InternAfterReset(benchmark::State& state) {
    const auto names = MakeNames(static_cast<int>(state.range(0)));
    qor::NamePool pool;
    for (auto _ : state) {
        pool.Reset();
        for (const auto& n : names)
            benchmark::DoNotOptimize(pool.Intern(n, false));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InternAfterReset)->Arg(1000)->Arg(10000);

void BM_LookUpStored(benchmark::State& state) {
    const auto names = MakeNames(static_cast<int>(state.range(0)));
    qor::NamePool pool;
    for (const auto& n : names)
        pool.Intern(n, true);
    for (auto _ : state) {
        for (const auto& n : names)
            benchmark::DoNotOptimize(pool.Intern(n, true));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LookUpStored)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
