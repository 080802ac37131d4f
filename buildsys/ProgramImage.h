// A Kyv program or data image as 16-bit words, with the word address of its first word: what the
// linked Intel HEX image or a flat binary holds once read. The post-link step, the debug session
// start, target access, firmware verification and trace instrumentation all take images in
// through it, and the device programmer shows what kind of image a file is.
//
// Files store words little-endian. A HEX image comes from outside and may be damaged, so the
// reader checks every record against its line and never lets an address grow the image past the
// largest Kyv address space.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// What DetectImageKind found; the device programmer shows the kinds by their names.
namespace ImageKind {
inline constexpr int RawData = 0;
inline constexpr int Firmware = 1;
inline constexpr int EncryptedFirmware = 2;
inline constexpr int OldSoundbank = 3;
inline constexpr int Soundbank = 4;
inline constexpr int DemoData = 5;
inline constexpr int StyleData = 6;
inline constexpr int DemoTitleData = 7;
inline constexpr int DemoBank = 8;
} // namespace ImageKind

class ProgramImage {
public:
    // The word an address outside the image reads as; also the fill of freshly allocated words.
    static constexpr uint16_t OutOfRangeWord = 0xFFFF;
    // The largest Kyv address space in words; a HEX image never grows beyond it.
    static constexpr int32_t MaxHexWords = 0x80000;

    ProgramImage() = default;
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;

    // Reads an Intel HEX file (data, end-of-file, extended segment and linear address records; the
    // start address records are read past, as the image has no use for them). On
    // failure one message is appended to the error text and the result is false; the words read
    // before the error stay in the image and the kind stays as it was.
    bool LoadHexFile(const std::string& path, std::string& error);
    // LoadHexFile on text already in memory.
    bool LoadHexText(std::string_view text, std::string& error);
    // Reads a flat binary file from its start, base 0. An odd size appends a warning, still with a
    // true result, and loads all but the last byte; with `padOddByte` that byte becomes one more
    // word whose high byte is 0xFF (the erased value).
    bool LoadBinaryFile(const std::string& path, std::string& error, bool padOddByte = false);

    // Copies length, start value and words; the base becomes 0 and the kind stays. Always true.
    bool CopyFrom(const ProgramImage& other);
    // Sets the length to n words (a negative n is 0), making room first when n is above the
    // capacity: the capacity becomes 128, then doubles until it holds n; the words behind the
    // old length are then 0xFFFF. Shrinking keeps the words behind the new length.
    void SetSize(int32_t n);

    // The word at a word address, or the out-of-range word (0xFFFF) outside the image. A write
    // through the reference to the out-of-range word is forgotten by the next look-up.
    uint16_t& WordAt(uint32_t address);
    uint16_t WordAt(uint32_t address) const;

    // Sets kind and start value from the words.
    void DetectImageKind();

    int32_t Length() const { return length_; }
    int32_t Capacity() const { return static_cast<int32_t>(words_.size()); }
    int Kind() const { return kind_; }
    uint32_t StartValue() const { return startValue_; }
    uint32_t Base() const { return base_; }
    std::span<const uint16_t> Words() const { return {words_.data(), static_cast<size_t>(length_)}; }
    std::span<uint16_t> Words() { return {words_.data(), static_cast<size_t>(length_)}; }

private:
    // Sets the message when the record is refused.
    void LoadHexRecord(const std::vector<uint8_t>& record, uint32_t& upperAddress, bool& firstData,
                       std::string& message);

    std::vector<uint16_t> words_; // its size is the capacity
    int32_t length_ = 0;
    int kind_ = ImageKind::RawData;
    uint32_t startValue_ = 0;
    uint32_t base_ = 0;
    uint16_t outOfRange_ = OutOfRangeWord;
};

} // namespace qor
