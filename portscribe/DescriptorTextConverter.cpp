/*
 * Assembles descriptor text line by line into one byte vector, and prints words or bytes as
 * listings. A fresh LineConverter reads each line from left to right, collects its values, checks
 * their range and only then appends them. The vector is shared by the whole block, so whether a
 * word is aligned depends on the lines before it. The first line that fails ends the run and
 * leaves a message instead of bytes.
 */
#include "portscribe/DescriptorTextConverter.h"

#include "common/TextHelpers.h"

#include <cstdio>

namespace qor::portscribe {
namespace {

constexpr size_t MaxValues = 128;
constexpr size_t MaxDigits = 10;
constexpr size_t MaxMnemonicLength = 8;

// Control characters count as blanks too, so a carriage return before the line feed does no harm.
// The cast keeps bytes from 0x80 up from comparing as negative and passing for blanks.
bool IsBlank(char c) {
    return static_cast<uint8_t>(c) <= 32;
}

bool IsDecimal(char c) {
    return c >= '0' && c <= '9';
}

bool IsDigitCharacter(char c) {
    return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

uint32_t DigitValue(char c) {
    if (IsDecimal(c))
        return static_cast<uint32_t>(c - '0');
    // Setting bit 0x20 maps capitals to small letters: 'C' (0x43) becomes 'c' (0x63), which gives
    // 12.
    return static_cast<uint32_t>((c | 0x20) - 'a' + 10);
}

std::string Format(const char* format, auto... arguments) {
    // The first call only measures. The buffer has one extra byte for the terminator, which the
    // resize drops again; a formatting error yields an empty string.
    const int length = std::snprintf(nullptr, 0, format, arguments...);
    std::string out(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, arguments...);
    out.resize(out.size() - 1);
    return out;
}

// The cursor at_ only moves forward and is never reset, so an object converts its line once.
// Parsing stops at end_, in front of the comment, while line_ keeps the whole line for the
// messages.
class LineConverter {
public:
    LineConverter(std::string_view line, unsigned number) : line_(line), number_(number) {
        // The search does not look at quotes, so a semicolon wanted as data has to be written as a
        // number, 59 or 0x3B.
        const size_t comment = line.find(';');
        end_ = comment == std::string_view::npos ? line.size() : comment;
    }

    // Appends the line's bytes; false with the message when the line cannot be converted.
    bool Convert(std::vector<uint8_t>& out, std::string& error) {
        // Text in the first column is a label and is skipped unchecked. A mnemonic therefore needs
        // a blank before it: "dw 5" without one takes dw as the label and fails on 5 as a
        // malformed line.
        if (end_ > 0 && !IsBlank(line_[0]))
            SkipWord();
        SkipBlanks();
        if (at_ == end_)
            return true;
        const size_t start = at_;
        SkipWord();
        const std::string_view mnemonic = line_.substr(start, at_ - start);
        if (mnemonic.size() > MaxMnemonicLength || at_ == end_ || !IsBlank(line_[at_]))
            return Fail(error, "Malformed Line %u: %.*s\n");
        // An equ line adds no bytes, and its value is not even parsed.
        if (qor::StrEqualNoCase(mnemonic, "equ"))
            return true;
        const bool bytes = qor::StrEqualNoCase(mnemonic, "db");
        if (!bytes && !qor::StrEqualNoCase(mnemonic, "dw")) {
            error = Format("Invalid Mnemonic %s in Line %u\n", std::string(mnemonic).c_str(), number_);
            return false;
        }
        std::vector<int32_t> values;
        if (!ReadValues(values, error))
            return false;
        if (values.empty())
            return Fail(error, "Missing Arguments in Line %u: %.*s\n");
        return bytes ? AppendBytes(values, out, error) : AppendWords(values, out, error);
    }

private:
    void SkipWord() {
        while (at_ < end_ && !IsBlank(line_[at_]))
            ++at_;
    }

    void SkipBlanks() {
        while (at_ < end_ && IsBlank(line_[at_]))
            ++at_;
    }

    bool Fail(std::string& error, const char* format) const {
        error = Format(format, number_, static_cast<int>(line_.size()), line_.data());
        return false;
    }

    bool ReadValues(std::vector<int32_t>& values, std::string& error) {
        while (true) {
            SkipBlanks();
            if (at_ == end_)
                return true;
            // Tested before the next value is read, so 128 values pass and a 129th fails. A comma
            // at the end of the line is accepted, because the loop then finds nothing more to
            // read.
            if (values.size() == MaxValues)
                return Fail(error, "Internal Value Overflow in line %u: %.*s\n");
            int32_t value = 0;
            if (!ReadValue(value, error))
                return false;
            values.push_back(value);
            SkipBlanks();
            if (at_ == end_)
                return true;
            if (line_[at_] != ',')
                return Fail(error, "Missing Separator in Line %u: %.*s\n");
            ++at_;
        }
    }

    bool ReadValue(int32_t& value, std::string& error) {
        if (at_ + 2 < end_ && line_[at_] == '\'' && line_[at_ + 2] == '\'') {
            // The character is taken as signed: 0xE9 becomes -23, which db stores as 0xE9 but dw
            // as 0xFFE9.
            value = static_cast<int8_t>(line_[at_ + 1]);
            at_ += 3;
            return true;
        }
        bool negative = false;
        if (at_ < end_ && (line_[at_] == '-' || line_[at_] == '+')) {
            negative = line_[at_] == '-';
            ++at_;
        }
        // A number must start with a decimal digit even in hex, so FFh has to be written 0FFh.
        if (at_ == end_ || !IsDecimal(line_[at_]))
            return Fail(error, "Invalid numeric argument in Line %u: %.*s\n");
        bool hexPrefix = false;
        if (at_ + 1 < end_ && line_[at_] == '0' && (line_[at_ + 1] == 'x' || line_[at_ + 1] == 'X')) {
            hexPrefix = true;
            at_ += 2;
        }
        const size_t digits = at_;
        // Hex letters are taken before the base is known, since an h may still follow. An eleventh
        // digit stays unread and is then reported as a missing separator.
        while (at_ < end_ && at_ - digits < MaxDigits && IsDigitCharacter(line_[at_]))
            ++at_;
        bool hexSuffix = false;
        if (at_ < end_ && (line_[at_] == 'h' || line_[at_] == 'H')) {
            if (hexPrefix)
                return Fail(error, "Badly formatted Hex-Value in Line %u: %.*s\n");
            hexSuffix = true;
        }
        if (at_ == digits)
            return Fail(error, "Invalid numeric argument in Line %u: %.*s\n");
        const bool hex = hexPrefix || hexSuffix;
        uint32_t accumulated = 0;
        for (size_t i = digits; i < at_; ++i) {
            // Only here is the base settled: 10h and 0x10 both give 16, while 1A with neither mark
            // is refused.
            if (!hex && !IsDecimal(line_[i]))
                return Fail(error, "Badly formatted Hex-Value in Line %u: %.*s\n");
            accumulated = accumulated * (hex ? 16u : 10u) + DigitValue(line_[i]);
        }
        if (hexSuffix)
            ++at_;
        // Negating in unsigned arithmetic avoids signed overflow; 5 becomes 0xFFFFFFFB, which
        // converts to -5.
        value = static_cast<int32_t>(negative ? 0u - accumulated : accumulated);
        return true;
    }

    bool AppendBytes(const std::vector<int32_t>& values, std::vector<uint8_t>& out, std::string& error) const {
        for (int32_t value : values) {
            // Signed and unsigned spellings are both allowed, so -1 and 255 store the same byte
            // 0xFF. All values are checked before the first is appended, so a refused line adds
            // nothing.
            if (value < -128 || value > 255) {
                error = Format("Numerical Overflow for db (%d) in Line %u: %.*s\n", value, number_,
                               static_cast<int>(line_.size()), line_.data());
                return false;
            }
        }
        for (int32_t value : values)
            out.push_back(static_cast<uint8_t>(value));
        return true;
    }

    bool AppendWords(const std::vector<int32_t>& values, std::vector<uint8_t>& out, std::string& error) const {
        for (int32_t value : values) {
            if (value < -32768 || value > 65535) {
                error = Format("Numerical Overflow for dw (%d) in Line %u: %.*s\n", value, number_,
                               static_cast<int>(line_.size()), line_.data());
                return false;
            }
        }
        // The size is that of the whole block so far. An odd number of db bytes must be evened out
        // by further db bytes before the next dw.
        if (out.size() % 2 != 0)
            return Fail(error, "Misalignment for dw in Line %u: %.*s\n");
        for (int32_t value : values) {
            // Low byte first: 0x0112 is stored as 0x12, 0x01, the order in which Words() joins
            // them again.
            out.push_back(static_cast<uint8_t>(value));
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> 8));
        }
        return true;
    }

    std::string_view line_;
    unsigned number_;
    size_t end_ = 0;
    size_t at_ = 0;
};

} // namespace

std::vector<uint16_t> ConvertedBlock::Words() const {
    std::vector<uint16_t> words(bytes.size() / 2);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return words;
}

ConvertedBlock ConvertDescriptorText(std::string_view text) {
    ConvertedBlock block;
    unsigned number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // The number rises for empty and comment lines too, so messages match the line numbers of
        // the text, counted from 1.
        LineConverter line(text.substr(start, end - start), ++number);
        if (!line.Convert(block.bytes, block.errorText)) {
            block.bytes.clear();
            block.result = -1;
            return block;
        }
        start = end + 1;
    }
    block.result = static_cast<long>(block.bytes.size());
    return block;
}

void FormatWordsAsDw(TextBuffer& text, std::span<const uint16_t> words) {
    for (size_t i = 0; i < words.size(); ++i) {
        text.Print(i % 8 == 0 ? "\tdw\t0x%04X" : ", 0x%04X", words[i]);
        // The index is printed after the eighth word, so 7 is taken off to name the line's first:
        // at i = 15 it prints 8. A shorter last line gets neither index nor line end.
        if (i % 8 == 7)
            text.Print("\t; %u\n", static_cast<unsigned>(i - 7));
    }
}

void FormatWordsAsC(TextBuffer& text, std::span<const uint16_t> words) {
    for (size_t i = 0; i < words.size(); ++i) {
        text.Print(i % 8 == 0 ? "\t0x%04X" : ", 0x%04X", words[i]);
        if (i % 8 == 7)
            text.Print(",\t/* %5u */\n", static_cast<unsigned>(i - 7));
    }
}

void FormatBytesAsHex(TextBuffer& text, std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            text.Print("%04X", static_cast<unsigned>(i));
        text.Print(" %02X", bytes[i]);
        if (i % 16 == 15)
            text.Print("\n");
    }
}

} // namespace qor::portscribe
