// The two growable buffers every descriptor export writes into: TextBuffer for the annotated
// listings and generated sources (CR LF line ends, as all of Portscribe's text files have), and
// ByteBuffer for the raw descriptor bytes a device would send.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qor::portscribe {

class TextBuffer {
public:
    // printf rules; every LF of the result becomes CR LF. The buffer grows as needed, so a long
    // vendor text can never overrun a fixed scratch area.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends the text as it is (no line-end translation).
    void Append(std::string_view text) { text_ += text; }

    const std::string& Text() const { return text_; }
    size_t Length() const { return text_.size(); }

private:
    std::string text_;
};

class ByteBuffer {
public:
    void Append(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    size_t Length() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace qor::portscribe
