// Intel HEX records of 16-bit words: byte addresses (twice the word address), data records of
// at most 128 bytes that never cross a 64 KB boundary, and extended linear address records
// whenever the upper 16 address bits change or a record starts on a 64 KB boundary.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace qor::kyvbind {

class IntelHexWriter {
public:
    // Appends records for the words, the first at word address `firstWord`.
    void WriteIntelHex(uint32_t firstWord, std::span<const uint16_t> words);
    // The end-of-file record.
    void End();
    // The file's text, with CR LF line ends.
    const std::string& Text() const { return text_; }

private:
    void Record(uint8_t type, uint16_t address, const uint8_t* data, size_t count);

    std::string text_;
    uint32_t upper_ = 0; // upper 16 bits last announced
};

} // namespace qor::kyvbind
