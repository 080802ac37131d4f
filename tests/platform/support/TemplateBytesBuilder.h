// Writes dialog-template bytes field by field, so that tests spell out each layout by hand
// instead of trusting the template compiler they check.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace qor::test {

class TemplateBytesBuilder {
public:
    TemplateBytesBuilder& U8(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    TemplateBytesBuilder& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    TemplateBytesBuilder& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    // A name field holding text: one unit per byte, then the zero unit.
    TemplateBytesBuilder& Text(std::string_view text) {
        for (char c : text)
            U16(uint8_t(c));
        return U16(0);
    }
    // A name field holding text of arbitrary 16-bit units, then the zero unit.
    TemplateBytesBuilder& Units(std::initializer_list<uint16_t> units) {
        for (uint16_t u : units)
            U16(u);
        return U16(0);
    }
    TemplateBytesBuilder& Ordinal(uint16_t value) { return U16(0xFFFF).U16(value); }
    TemplateBytesBuilder& Align4() {
        while (bytes_.size() % 4)
            U8(0);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace qor::test
