// Cost of compiling a formula, and of evaluating it as a tree and as flat code: the number
// tools compile once and evaluate once per table row or preview point.
#include "common/Expression.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The benchmarks start x at 0.25 and only raise it, so x>0 holds on each pass and the round arm is
// compiled without giving the result.
const char* const Formula = "x>0 ? sin(x)^2+cos(x)^2*len(x,3)/(1+x) : round(x*100)/100";

int CompareNames(const char* name, const char* text) {
    return std::strcmp(name, text);
}

// The context points into this object's own vectors and names array, so a copy would still point
// at the original's buffers, and resizing a vector would leave its pointer stale.
struct Compiled {
    Compiled() {
        context.code = code.data();
        context.codeSize = static_cast<int>(code.size());
        context.constants = constants.data();
        context.constantCapacity = static_cast<int>(constants.size());
        context.names = names;
        context.compareNames = &CompareNames;
        context.nameCapacity = 1;
        context.nameCount = 1;
    }
    // The source is set again before each parse, so one object can compile the formula repeatedly
    // into the same buffers.
    bool Parse() {
        context.source = Formula;
        return ExParse(&context) == 1;
    }

    std::vector<unsigned char> code = std::vector<unsigned char>(1000);
    std::vector<double> constants = std::vector<double>(50);
    const char* names[1] = {"X"};
    ExContext context{};
};

void CompileFormula(benchmark::State& state) {
    Compiled compiled;
    for (auto _ : state)
        benchmark::DoNotOptimize(compiled.Parse());
}
BENCHMARK(CompileFormula);

void EvaluateTree(benchmark::State& state) {
    Compiled compiled;
    if (!compiled.Parse())
        state.SkipWithError("formula not compiled");
    // The tree starts codeFree bytes into the buffer, not at its front, and is codeUsed bytes
    // long.
    const unsigned char* block = compiled.code.data() + compiled.context.codeFree;
    double x = 0.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExEvaluate(block, compiled.context.codeUsed, &x, 1));
        // The step varies the argument yet keeps it near 0.25: a million passes reach only 0.251.
        x += 1e-9;
    }
}
BENCHMARK(EvaluateTree);

void EvaluateFlat(benchmark::State& state) {
    Compiled compiled;
    if (!compiled.Parse())
        state.SkipWithError("formula not compiled");
    std::vector<unsigned char> flat(1000);
    // Flattening happens once, before the loop, so its cost is not in the evaluation time.
    int length = ExFlatten(compiled.code.data() + compiled.context.codeFree, compiled.context.codeUsed, flat.data(),
                           static_cast<int>(flat.size()));
    double x = 0.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExEvaluate(flat.data(), length, &x, 1));
        x += 1e-9;
    }
}
BENCHMARK(EvaluateFlat);

} // namespace

BENCHMARK_MAIN();
