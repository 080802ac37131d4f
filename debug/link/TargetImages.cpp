// The table is generated at build time (cmake/CompileTargetImages.py) as one byte array per
// image and one row per image, sorted by id.
#include "debug/link/TargetImages.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace qor {
namespace {

struct TargetImageRow {
    uint32_t id;
    const uint8_t* bytes;
    size_t size;
};

#include "resources/target/TargetImages.inc"

} // namespace

std::optional<std::span<const uint8_t>> FindTargetImage(uint32_t id) {
    auto row = std::lower_bound(std::begin(TargetImageRows), std::end(TargetImageRows), id,
                                [](const TargetImageRow& r, uint32_t value) { return r.id < value; });
    if (row == std::end(TargetImageRows) || row->id != id)
        return std::nullopt;
    return std::span<const uint8_t>(row->bytes, row->size);
}

} // namespace qor
