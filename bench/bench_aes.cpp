// Throughput of image sealing's building blocks: the cipher on counter blocks, the key
// stream of Key128, and the zFED container on a 1 MiB image.
#include "common/Aes128.h"
#include "common/Key128.h"
#include "common/MemZip.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Each function registers itself with Google Benchmark, does its setup before the timed loop and
// then reports bytes per second from the iteration count. The two cipher benchmarks count 16 bytes
// per iteration, and the two container benchmarks count the uncompressed image size, so the
// figures within each pair compare directly.
void EncryptBlocks(benchmark::State& state) {
    const uint8_t key[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const qor::AesCipher aes(key);
    uint8_t block[16] = {};
    for (auto _ : state) {
        // Encrypting in place makes each result the next input, so the calls form a dependent
        // chain and cannot overlap.
        aes.EncryptBlock(block, block);
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16);
}
BENCHMARK(EncryptBlocks);

void KeyStreamWords(benchmark::State& state) {
    qor::Key128 key;
    key.Parse("0001-0203-0405-0607-0809-0A0B-0C0D-0E0F");
    uint32_t number = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(key.EncryptCheckBlock(number++));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16);
}
BENCHMARK(KeyStreamWords);

std::vector<uint8_t> ImageLikeBytes() {
    // Words with a small spread of values, about as compressible as code.
    std::mt19937 gen(1);
    std::vector<uint8_t> bytes(1 << 20);
    // The fixed seed repeats the same bytes every run. Values 0 to 23 carry about 4.6 bits each,
    // so entropy coding alone could reach roughly 57% of the size.
    for (auto& b : bytes)
        b = static_cast<uint8_t>(gen() % 24);
    return bytes;
}

void MemZipCompress1MiB(benchmark::State& state) {
    const std::vector<uint8_t> data = ImageLikeBytes();
    std::vector<uint8_t> block;
    for (auto _ : state)
        benchmark::DoNotOptimize(qor::MemZipCompress(data, &block));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(MemZipCompress1MiB);

void MemZipDecompress1MiB(benchmark::State& state) {
    std::vector<uint8_t> block;
    // Compressing here keeps its cost out of the timing.
    qor::MemZipCompress(ImageLikeBytes(), &block);
    std::vector<uint8_t> out;
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(qor::MemZipDecompress(block, out, error));
    // Read after the loop, because out is empty until the first decompression.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(MemZipDecompress1MiB);

} // namespace

BENCHMARK_MAIN();
