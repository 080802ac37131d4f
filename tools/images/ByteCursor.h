// A read position over a block of bytes that never moves past its end: every read says whether
// the bytes were there, so the picture readers check each field against the file they were given
// instead of trusting the sizes the file claims.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace qor::tools {

class ByteCursor {
public:
    explicit ByteCursor(std::span<const uint8_t> data) : data_(data) {}

    size_t Position() const { return position_; }
    size_t Remaining() const { return data_.size() - position_; }
    bool AtEnd() const { return position_ == data_.size(); }

    // False (and the position unchanged) when the target lies beyond the end.
    bool Seek(size_t position);
    bool Skip(size_t count);
    bool ReadU8(uint8_t& value);
    bool ReadLe16(uint16_t& value);
    bool ReadLe32(uint32_t& value);
    bool ReadBytes(size_t count, std::span<const uint8_t>& bytes);

private:
    std::span<const uint8_t> data_;
    size_t position_ = 0;
};

} // namespace qor::tools
