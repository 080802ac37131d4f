/*
 * Implements the bounds-checked reads: a failed call changes neither the position nor the output,
 * and a successful read moves past its bytes.
 */
#include "tools/images/ByteCursor.h"

namespace qor::tools {

bool ByteCursor::Seek(size_t position) {
    if (position > data_.size()) {
        return false;
    }
    position_ = position;
    return true;
}

bool ByteCursor::Skip(size_t count) {
    // Compared with what is left rather than added to the position, so a huge count cannot wrap
    // around.
    if (count > Remaining()) {
        return false;
    }
    position_ += count;
    return true;
}

bool ByteCursor::ReadU8(uint8_t& value) {
    if (Remaining() < 1) {
        return false;
    }
    value = data_[position_++];
    return true;
}

bool ByteCursor::ReadLe16(uint16_t& value) {
    if (Remaining() < 2) {
        return false;
    }
    value = static_cast<uint16_t>(data_[position_] | data_[position_ + 1] << 8);
    position_ += 2;
    return true;
}

bool ByteCursor::ReadLe32(uint32_t& value) {
    if (Remaining() < 4) {
        return false;
    }
    value = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The cast keeps the top byte out of an int's sign bit.
        value |= static_cast<uint32_t>(data_[position_ + i]) << (8 * i);
    }
    position_ += 4;
    return true;
}

bool ByteCursor::ReadBytes(size_t count, std::span<const uint8_t>& bytes) {
    if (count > Remaining()) {
        return false;
    }
    // Hands out a view of the data, not a copy.
    bytes = data_.subspan(position_, count);
    position_ += count;
    return true;
}

} // namespace qor::tools
