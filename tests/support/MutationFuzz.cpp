// Mutations: flip a bit, replace, insert or delete a byte, insert a dictionary token, duplicate
// or delete a range, splice with another input, truncate. The generator is splitmix64, so the
// sequence depends on the seed only.
#include "MutationFuzz.h"

#include <algorithm>

namespace qor::test {

namespace {

// Generator whose whole state is one 64-bit number. RunMutationFuzz passes a single instance
// through every choice, so adding or removing one draw changes all the inputs that follow.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. bound-1; bound must not be 0.
    size_t Below(size_t bound) { return static_cast<size_t>(Next() % bound); }

private:
    uint64_t state_;
};

// Printable characters most of the time: the readers under test read text.
char RandomByte(Random& random) {
    // One draw in eight may give any byte value; the others give ' ' (32) to '~' (32 + 94 = 126),
    // so control characters come only from the first branch.
    if (random.Below(8) == 0)
        return static_cast<char>(random.Below(256));
    return static_cast<char>(' ' + random.Below(95));
}

// Applies one randomly chosen edit in place. An edit that has nothing to work on, such as a
// deletion from an empty input, leaves it unchanged.
void Mutate(std::string& input, const std::vector<std::string>& pool, const MutationFuzzOptions& options,
            Random& random) {
    // Below must not get 0, hence the size checks. Insertions draw from size + 1 positions, which
    // allows appending and lets an empty input grow.
    size_t size = input.size();
    switch (random.Below(9)) {
    case 0:
        if (size > 0)
            input[random.Below(size)] ^= static_cast<char>(1u << random.Below(8));
        break;
    case 1:
        if (size > 0)
            input[random.Below(size)] = RandomByte(random);
        break;
    case 2:
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(random.Below(size + 1)), RandomByte(random));
        break;
    case 3:
        if (size > 0)
            input.erase(random.Below(size), 1);
        break;
    case 4:
        if (!options.dictionary.empty())
            input.insert(random.Below(size + 1), options.dictionary[random.Below(options.dictionary.size())]);
        break;
    case 5:
        if (size > 0) {
            size_t from = random.Below(size);
            // Keeps the range inside the input: with size 10 and from 7 the length is 1 to 3.
            size_t length = 1 + random.Below(size - from);
            input.insert(random.Below(size + 1), input.substr(from, length));
        }
        break;
    case 6:
        if (size > 0) {
            size_t from = random.Below(size);
            input.erase(from, 1 + random.Below(size - from));
        }
        break;
    case 7:
        if (!pool.empty()) {
            const std::string& other = pool[random.Below(pool.size())];
            size_t cut = random.Below(size + 1);
            size_t otherCut = random.Below(other.size() + 1);
            input = input.substr(0, cut) + other.substr(otherCut);
        }
        break;
    // Case 8, truncation: the new size is 0 to size - 1, so at least one byte goes.
    default:
        if (size > 0)
            input.resize(random.Below(size));
        break;
    }
    // Applied after each edit, because duplicating and splicing could otherwise make inputs grow
    // from round to round.
    if (input.size() > options.maxLength)
        input.resize(options.maxLength);
}

} // namespace

// Runs the seeds unchanged and uncut first, then the mutants, and returns the number of calls: 3
// seeds and 1000 iterations give 1003.
size_t RunMutationFuzz(const std::vector<std::string>& seeds, const MutationFuzzOptions& options,
                       const std::function<void(std::string_view)>& target) {
    constexpr size_t PoolLimit = 256;
    Random random(options.seed);
    std::vector<std::string> pool = seeds;
    // Without seeds, mutation starts from an empty input; an empty pool would make Below divide by
    // zero.
    if (pool.empty())
        pool.emplace_back();
    size_t calls = 0;
    for (const std::string& seed : seeds) {
        target(seed);
        ++calls;
    }
    for (size_t i = 0; i < options.iterations; ++i) {
        // A copy, so the pool entry stays as it was for later picks.
        std::string input = pool[random.Below(pool.size())];
        size_t rounds = 1 + random.Below(4);
        for (size_t r = 0; r < rounds; ++r)
            Mutate(input, pool, options, random);
        target(input);
        ++calls;
        // Keep some mutants so that mutations stack up over the run.
        if (random.Below(16) == 0) {
            // Once the pool is full, a mutant replaces an earlier mutant and never a seed: with 10
            // seeds the slot is 10 + 0..245. With 256 seeds or more no mutant is kept. Moving the
            // input is fine, as the target has already run on it.
            if (pool.size() < PoolLimit)
                pool.push_back(std::move(input));
            else if (seeds.size() < PoolLimit)
                pool[seeds.size() + random.Below(PoolLimit - seeds.size())] = std::move(input);
        }
    }
    return calls;
}

} // namespace qor::test
