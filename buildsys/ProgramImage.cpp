#include "buildsys/ProgramImage.h"

#include "common/BoundedFileRead.h"
#include "common/Numbers.h"
#include "common/SequentialFiles.h"

#include <algorithm>
#include <cstring>

namespace qor {

namespace {

// A HEX file of a full 0x80000-word image with 16-byte records is about 3 MB; far more than
// that is no image of ours, and a bound keeps a wrong path from exhausting memory.
constexpr size_t MaxHexFileBytes = 64u << 20;
// Flat binaries carry sound banks and flash contents as well as programs.
constexpr size_t MaxBinaryFileBytes = 256u << 20;
constexpr size_t MaxHexLineLength = 1024;
constexpr size_t RecordFixedBytes = 5; // length, address high and low, type; checksum

enum RecordType : uint8_t {
    DataRecord = 0,
    EndOfFileRecord = 1,
    ExtendedSegmentAddress = 2,
    StartSegmentAddress = 3,
    ExtendedLinearAddress = 4,
    StartLinearAddress = 5,
};

const char* const InvalidFormat = "Invalid Hex Format!";
const char* const BadSequence = "Invalid Address Sequence in HexFile";

// The bytes of the pairs of hex digits behind the ':'; false when anything but the end of the
// line follows the last complete pair.
bool DecodeHexPairs(std::string_view digits, std::vector<uint8_t>& bytes) {
    bytes.clear();
    size_t pos = 0;
    while (pos + 1 < digits.size()) {
        int high = HexDigitValue(digits[pos]);
        int low = HexDigitValue(digits[pos + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        pos += 2;
    }
    return pos == digits.size();
}

uint32_t Pair32(uint16_t low, uint16_t high) {
    return low + (static_cast<uint32_t>(high) << 16);
}

} // namespace

void ProgramImage::SetSize(int32_t n) {
    n = std::max(n, int32_t{0});
    if (static_cast<size_t>(n) > words_.size()) {
        size_t capacity = words_.empty() ? 128 : words_.size();
        while (capacity < static_cast<size_t>(n))
            capacity *= 2;
        std::vector<uint16_t> grown(capacity, OutOfRangeWord);
        std::copy_n(words_.begin(), length_, grown.begin());
        words_ = std::move(grown);
    }
    length_ = n;
}

uint16_t& ProgramImage::WordAt(uint32_t address) {
    uint32_t index = address - base_;
    if (address >= base_ && index < static_cast<uint32_t>(length_))
        return words_[index];
    outOfRange_ = OutOfRangeWord;
    return outOfRange_;
}

uint16_t ProgramImage::WordAt(uint32_t address) const {
    uint32_t index = address - base_;
    if (address >= base_ && index < static_cast<uint32_t>(length_))
        return words_[index];
    return OutOfRangeWord;
}

bool ProgramImage::CopyFrom(const ProgramImage& other) {
    if (&other != this) {
        SetSize(other.length_);
        std::copy_n(other.words_.begin(), other.length_, words_.begin());
        startValue_ = other.startValue_;
    }
    base_ = 0;
    return true;
}

bool ProgramImage::LoadHexFile(const std::string& path, std::string& error) {
    std::string text, readError;
    if (!ReadWholeFile(path, MaxHexFileBytes, text, readError)) {
        error += "Cannot open " + path;
        return false;
    }
    return LoadHexText(text, error);
}

bool ProgramImage::LoadHexText(std::string_view text, std::string& error) {
    length_ = 0;
    base_ = 0;
    startValue_ = 0;
    outOfRange_ = OutOfRangeWord;
    // Words of an earlier image would otherwise show through the holes between records.
    std::fill(words_.begin(), words_.end(), OutOfRangeWord);

    uint32_t upperAddress = 0;
    bool firstData = true;
    std::vector<uint8_t> record;
    LineScanner lines(text);
    std::string_view line;
    bool ended = false;
    while (lines.Next(line, ended)) {
        std::string message;
        if (line.size() > MaxHexLineLength)
            message = "Line Length Exceeded!";
        else if (line.empty() || line[0] != ':' || !DecodeHexPairs(line.substr(1), record))
            message = InvalidFormat;
        else if (record.size() < RecordFixedBytes || record.size() != RecordFixedBytes + record[0])
            message = InvalidFormat;
        else {
            uint8_t sum = 0;
            for (uint8_t byte : record)
                sum = static_cast<uint8_t>(sum + byte);
            if (sum != 0)
                message = "Checksum Error!";
            else if (record[3] == EndOfFileRecord) {
                DetectImageKind();
                return true;
            } else
                LoadHexRecord(record, upperAddress, firstData, message);
        }
        if (!message.empty()) {
            error += message;
            return false;
        }
    }
    error += "Unexpected End Of File";
    return false;
}

// One data or extended linear address record whose length and checksum are right.
void ProgramImage::LoadHexRecord(const std::vector<uint8_t>& record, uint32_t& upperAddress, bool& firstData,
                                 std::string& message) {
    const uint8_t count = record[0];
    const uint8_t* data = record.data() + 4;
    switch (record[3]) {
    case DataRecord: {
        uint32_t byteAddress = upperAddress + (static_cast<uint32_t>(record[1]) << 8) + record[2];
        if (byteAddress & 1) {
            message = "Invalid odd address!";
            return;
        }
        if (count & 1) {
            message = "Invalid odd data count!";
            return;
        }
        uint32_t wordAddress = byteAddress / 2;
        if (firstData) {
            base_ = wordAddress;
            firstData = false;
        }
        if (wordAddress < base_) {
            message = BadSequence;
            return;
        }
        const uint64_t end = uint64_t{wordAddress} - base_ + count / 2;
        if (end > static_cast<uint64_t>(MaxHexWords)) {
            message = BadSequence;
            return;
        }
        // Records come in ascending order; one that ends lower never shortens the image.
        if (end > static_cast<uint64_t>(length_))
            SetSize(static_cast<int32_t>(end));
        uint16_t* out = words_.data() + (wordAddress - base_);
        for (int i = 0; i < count; i += 2)
            *out++ = static_cast<uint16_t>(data[i] | (data[i + 1] << 8));
        return;
    }
    case ExtendedLinearAddress:
    case ExtendedSegmentAddress: {
        if (count < 2) {
            message = InvalidFormat;
            return;
        }
        const uint32_t value = static_cast<uint32_t>((data[0] << 8) | data[1]);
        // A segment is a paragraph number: byte address bits 4-19 (objcopy writes these below 1 MiB).
        upperAddress = record[3] == ExtendedLinearAddress ? value << 16 : value << 4;
        return;
    }
    case StartSegmentAddress:
    case StartLinearAddress:
        // Where an x86 would start the program: nothing an image of words keeps.
        if (count != 4)
            message = InvalidFormat;
        return;
    default:
        message = "Invalid Record encountered, invalid HexFile";
        return;
    }
}

bool ProgramImage::LoadBinaryFile(const std::string& path, std::string& error, bool padOddByte) {
    std::string bytes, readError;
    if (!ReadWholeFile(path, MaxBinaryFileBytes, bytes, readError)) {
        error += "Can't open " + path;
        return false;
    }
    base_ = 0;
    if (bytes.size() & 1)
        error += "Warning: file size in 16bit word is not an integer";
    const bool pad = padOddByte && (bytes.size() & 1);
    if (pad)
        bytes.push_back(static_cast<char>(0xFF));
    SetSize(static_cast<int32_t>(bytes.size() / 2));
    for (int32_t i = 0; i < length_; ++i)
        words_[i] =
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    DetectImageKind();
    return true;
}

void ProgramImage::DetectImageKind() {
    kind_ = ImageKind::RawData;
    startValue_ = 0;
    const int64_t n = length_;
    const uint16_t* w = words_.data();
    // A word that a test needs beyond the image fails that test.
    auto has = [n](int64_t index) { return index >= 0 && index < n; };
    if (n == 0)
        return;

    // Firmware: the second word is the length, the third its upper half on long images, and
    // all words sum to 0. An encrypted one also has the upper half on short images (0) and
    // bit 2 of its sixth word set; it is tested first, as every encrypted image also passes the
    // plain test.
    if (has(1) && w[1] == static_cast<uint16_t>(n) && (n < 0x10000 || (has(2) && w[2] == n / 0x10000))) {
        uint16_t sum = 0;
        for (int64_t i = 0; i < n; ++i)
            sum = static_cast<uint16_t>(sum + w[i]);
        if (sum == 0) {
            bool encrypted = has(5) && w[2] == n / 0x10000 && (w[5] & 4) != 0;
            kind_ = encrypted ? ImageKind::EncryptedFirmware : ImageKind::Firmware;
            startValue_ = base_;
            return;
        }
    }
    if (n >= 232 && w[0] == 0x6142 && w[1] == 0x6B6E) { // "Bank"
        kind_ = ImageKind::Soundbank;
        startValue_ = Pair32(w[2], w[3]);
        return;
    }
    if (n >= 24 && w[0] == 0x6D44 && (w[1] & 0xFF) == 0x56) { // "DmV"
        kind_ = ImageKind::DemoBank;
        startValue_ = (w[1] >> 8) == 0x34 ? Pair32(w[20], w[21]) : 0;
        return;
    }
    if (w[0] == 0) {
        for (int64_t p = 3; p <= 189 && has(p + 2); p += 3) {
            if (w[p] == 0x0083) {
                kind_ = ImageKind::OldSoundbank;
                startValue_ = Pair32(w[p + 1], w[p + 2]);
                return;
            }
        }
    }
    if (!has(4))
        return;
    const uint32_t a = w[0];
    const uint32_t b = Pair32(w[1], w[2]);
    const uint32_t c = Pair32(w[3], w[4]);
    const uint32_t d = b - 2 * a - 1;
    if (!(d < c && c < d + 0x20000u))
        return;
    if (!(n > int64_t{2 * a + 1} + static_cast<int32_t>(c - b)))
        return;
    const int64_t tag = 2 * int64_t{a} + 1;
    if (!has(tag))
        return;
    if (w[tag] == 0xF9FA) {
        kind_ = ImageKind::DemoData;
        startValue_ = d;
    } else if (w[tag] == 0x4E24) {
        if (has(tag + 2)) {
            kind_ = ImageKind::DemoTitleData;
            startValue_ = Pair32(w[tag + 1], w[tag + 2]) - 4 * a - 2;
        }
    } else if (has(tag + 4) && w[tag + 4] == 0) {
        kind_ = ImageKind::StyleData;
        startValue_ = d;
    }
}

} // namespace qor
