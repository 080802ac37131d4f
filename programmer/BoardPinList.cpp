/*
 * Converts chip-select pin lists between text and 16-bit codes. ParsePinList walks the text with
 * one PinScanner, whose position only moves forward: AtEnd skips separators, ReadPin consumes a
 * pin and builds its code, and the loop then reads an optional level. FormatPinList takes the
 * codes apart by their bits and always writes the level, so a pin written without one comes back
 * with "=0".
 */
#include "programmer/BoardPinList.h"

#include "common/TextHelpers.h"
#include "programmer/SerialPinCodes.h"

namespace qor {
namespace {

namespace K = SerialPinKind;

class PinScanner {
public:
    explicit PinScanner(std::string_view text) : text_(text) {}

    // Skips separators before testing, so it has to run before each pin; a list of only blanks and
    // commas counts as empty.
    bool AtEnd() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == ','))
            ++pos_;
        return pos_ >= text_.size();
    }

    // Takes `word` when the text goes on with it, in any letter case.
    bool Take(std::string_view word) {
        // A failed match leaves the position alone, so ReadPin can try one word after another.
        if (!HasPrefixNoCase(text_.substr(pos_), word))
            return false;
        pos_ += word.size();
        return true;
    }

    // One or two decimal digits within `last`; with `lowFirst` the first digit is 0-8.
    bool Number(int last, bool lowFirst, int& value) {
        if (pos_ >= text_.size() || !IsAsciiDigit(text_[pos_]) || (lowFirst && text_[pos_] == '9'))
            return false;
        value = text_[pos_++] - '0';
        // The second digit is consumed before the range test, so with a limit of 15 the text "16"
        // fails instead of being read as 1 followed by 6.
        if (pos_ < text_.size() && IsAsciiDigit(text_[pos_]))
            value = value * 10 + (text_[pos_++] - '0');
        return value <= last;
    }

    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void Skip() { ++pos_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// One pin without its level; false when the text there is no pin.
bool ReadPin(PinScanner& in, uint16_t& code) {
    int n = 0;
    if (in.Take("DFCS")) {
        code = K::Dfcs;
        return true;
    }
    if (in.Take("SPICS")) {
        // The driver selects SPICS3 as well, so the list accepts it.
        if (!in.Number(3, false, n))
            return false;
        code = static_cast<uint16_t>(K::SpiCs + n);
        return true;
    }
    static constexpr struct {
        const char* word;
        uint16_t kind;
    } Lines[] = {{"SEL", K::Sel}, {"ROW", K::Row}, {"MK", K::Mk}, {"BR", K::Br}};
    for (const auto& line : Lines) {
        if (in.Take(line.word)) {
            if (!in.Number(14, true, n))
                return false;
            code = static_cast<uint16_t>(line.kind + n);
            return true;
        }
    }
    if (!in.Take("P"))
        return false;
    const char digit = in.Peek();
    if (digit < '0' || digit > '7')
        return false;
    in.Skip();
    const int group = digit - '0';
    // Without a dot this is a "Pn" line, limited to 0-3. With one it is a port pin, so "P2.15"
    // lies 16 * 2 + 15 = 47 above Port.
    if (in.Peek() != '.') {
        if (group > 3)
            return false;
        code = static_cast<uint16_t>(K::Line + group);
        return true;
    }
    in.Skip();
    if (!in.Number(15, false, n))
        return false;
    code = static_cast<uint16_t>(K::Port + 16 * group + n);
    return true;
}

} // namespace

bool ParsePinList(std::vector<uint16_t>& pins, std::string_view text) {
    pins.clear();
    PinScanner in(text);
    while (!in.AtEnd()) {
        uint16_t code = 0;
        if (!ReadPin(in, code))
            return false;
        if (in.Peek() == ':' || in.Peek() == '=') {
            in.Skip();
            // A sign with neither 0 nor 1 after it means low and consumes nothing more, so
            // "DFCS:7" fails on the next round, where 7 is no pin.
            if (in.Peek() == '1')
                code |= K::LevelHigh;
            if (in.Peek() == '0' || in.Peek() == '1')
                in.Skip();
        }
        // Reading goes on past the limit, so bad text later in a long list still returns false.
        if (pins.size() < MaxBoardPins)
            pins.push_back(code);
    }
    return true;
}

std::string FormatPinList(const std::vector<uint16_t>& pins) {
    std::string text;
    for (const uint16_t code : pins) {
        if (!text.empty())
            text += ", ";
        const int n = code & 0x0F;
        const int pin = code & 0xFF;
        // Port pins are told by bit 7 before the kinds are compared, because their group fills
        // bits 4-6: 0xAF gives group 2 and pin 15, written as "P2.15".
        if (pin & 0x80) {
            text += "P" + std::to_string((pin >> 4) & 7) + "." + std::to_string(n);
        } else {
            switch (pin & 0xF0) {
            case K::Sel:
                text += "SEL" + std::to_string(n);
                break;
            case K::Row:
                text += "ROW" + std::to_string(n);
                break;
            case K::Mk:
                text += "MK" + std::to_string(n);
                break;
            case K::Br:
                text += "BR" + std::to_string(n);
                break;
            case K::Line:
                text += "P" + std::to_string(n & 3);
                break;
            case K::SpiCs:
                text += "SPICS" + std::to_string(n & 3);
                break;
            case K::Dfcs:
                text += "DFCS";
                break;
            default:
                text += "??" + std::to_string(n);
                break;
            }
        }
        text += (code & K::LevelHigh) ? "=1" : "=0";
    }
    return text;
}

} // namespace qor
