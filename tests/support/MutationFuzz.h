// A small seeded mutation fuzzer for the readers of outside text (type texts,
// expressions, file records). Runs are deterministic for a seed and bounded by an iteration
// count, so a test under the sanitizers gives the same inputs every time and ends in a fixed
// time; a crash, leak or undefined behaviour in the target fails the test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {

struct MutationFuzzOptions {
    uint64_t seed = 1;
    size_t iterations = 20000;
    // Inputs grow by insertions and splices up to this length.
    size_t maxLength = 512;
    // Tokens inserted whole now and then ("A[", "->", ...), so that mutations reach deeper
    // than single bytes would.
    std::vector<std::string> dictionary;
};

// Calls target with each seed, then with options.iterations mutated inputs. Inputs that came
// from mutation are kept in a bounded pool and mutated again. Returns the number of calls.
size_t RunMutationFuzz(const std::vector<std::string>& seeds, const MutationFuzzOptions& options,
                       const std::function<void(std::string_view)>& target);

} // namespace qor::test
