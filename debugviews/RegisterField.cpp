// A register field's format, width, text and menu; see RegisterField.h.
#include "debugviews/RegisterField.h"

#include "debugviews/RegisterFormat.h"

#include <cstdio>

namespace qor {
namespace {

// Keeps a register's raw value and display format and works out width, text, label and menu from
// them on request. PairLook decides whether an even Kyv field stands for 16 or 32 bits; Value,
// Width, Label and the menu all ask it, so they agree. Display remembers the text it returns, and
// TextChanged compares typed text with that, so the text on screen should come from Display in the
// format and width that Parse will use.
constexpr int WyxR0Index = 17;

RegisterMenuItem Item(int format, int width, int current) {
    return {RegisterFormatName(format, width), format, format == current, false, true};
}

} // namespace

// A float needs 32 bits, so the Float format brings the pair look whatever the flag says. The flag
// itself is untouched, and choosing another format returns to the look it asks for.
bool RegisterField::PairLook() const {
    return kind_ == RegisterFieldKind::KyvReven && (paired_ || format_ == RegisterFormatId::Float);
}

void RegisterField::SetFormat(int format) {
    // Double Register is a switch and not a format: it returns before format_ is stored, and kinds
    // other than the even Kyv fields ignore it.
    if (format == RegisterFormatId::DoubleRegister) {
        if (kind_ == RegisterFieldKind::KyvReven)
            paired_ = !paired_;
        return;
    }
    format_ = format;
}

uint64_t RegisterField::Value() const {
    if (kind_ != RegisterFieldKind::KyvReven)
        return value_;
    // The partner supplies the upper half: partner 0x1234 and value 0x5678 give 0x12345678. The
    // masks keep stray upper bits of either register out of the other's half.
    if (PairLook())
        return ((partner_ & 0xFFFF) << 16) | (value_ & 0xFFFF);
    return value_ & 0xFFFF;
}

int RegisterField::Width() const {
    switch (kind_) {
    case RegisterFieldKind::KyvReven:
        return PairLook() ? 32 : 16;
    case RegisterFieldKind::KyvDR:
        return 32;
    case RegisterFieldKind::WyxR:
        // Index 17 is R0, so 23 and 24 are R6 and R7, the two that widen in the extended mode.
        return extended_ && index_ >= WyxR0Index + 6 ? AccumulatorWidth : 24;
    default:
        return 16;
    }
}

std::string RegisterField::Display(int currentFixed) {
    lastText_ = FormatRegisterValue(Value(), format_, Width(), currentFixed);
    return lastText_;
}

std::optional<uint64_t> RegisterField::Parse(std::string_view text, int currentFixed) const {
    // These fields have no choice of format. They also refuse an empty text, which
    // ParseRegisterValue would read as 0.
    if (kind_ == RegisterFieldKind::Hex)
        return ParseHexField(text, 16);
    return ParseRegisterValue(text, format_, Width(), currentFixed);
}

std::string RegisterField::Label() const {
    if (kind_ != RegisterFieldKind::KyvReven)
        return {};
    char text[16];
    // Register pairs are numbered by half the even index: index 6 is "R6" alone and "DR3" as a
    // pair.
    std::snprintf(text, sizeof text, PairLook() ? "DR%d" : "R%d", PairLook() ? index_ / 2 : index_);
    return text;
}

uint32_t RegisterField::Background() const {
    return RegisterFormatBackground(format_);
}

std::vector<RegisterMenuItem> RegisterField::FormatMenu(int currentFixed) const {
    using namespace RegisterFormatId;
    const int w = Width();
    std::vector<RegisterMenuItem> items;
    switch (kind_) {
    case RegisterFieldKind::Hex:
        break;
    case RegisterFieldKind::KyvR:
    case RegisterFieldKind::KyvReven:
        items = {Item(RegisterFormatId::Hex, w, format_), Item(Decimal, w, format_), Item(FixedKyv, w, format_)};
        if (kind_ == RegisterFieldKind::KyvReven) {
            items.push_back(Item(Float, w, format_));
            items.push_back({});
            // The check mark follows the look and not the flag, so it is also set under Float.
            // There the item is grayed, because toggling the flag would not change the look.
            items.push_back(
                {RegisterFormatName(DoubleRegister, w), DoubleRegister, PairLook(), format_ == Float, true});
        }
        break;
    case RegisterFieldKind::KyvDR:
        items = {Item(RegisterFormatId::Hex, w, format_), Item(Decimal, w, format_), Item(FixedKyv, w, format_),
                 Item(Float, w, format_)};
        break;
    case RegisterFieldKind::WyxR:
        // The "current" item stores FixedCurrent itself, so the field follows currentFixed as it
        // changes, while the items after it pin one format. Its text names the format that
        // currentFixed stands for now.
        items = {Item(RegisterFormatId::Hex, w, format_),
                 Item(Decimal, w, format_),
                 {"Fixed (current " + RegisterFormatName(currentFixed, w) + ")", FixedCurrent, format_ == FixedCurrent,
                  false, true}};
        for (int f = FixedWyxFirst; f <= FixedWyxLast; ++f)
            items.push_back(Item(f, w, format_));
        break;
    case RegisterFieldKind::WyxX:
        items = {Item(RegisterFormatId::Hex, w, format_), Item(Decimal, w, format_)};
        break;
    }
    return items;
}

std::vector<RegisterMenuItem> ClipboardMenu(bool textEmpty, bool selectionEmpty, bool wholeSelected,
                                            bool clipboardHasText) {
    // Each condition states when the item is grayed, so "has text" is negated for Paste.
    return {
        {"&Copy", 0x301, false, selectionEmpty},
        {"Cu&t", 0x300, false, selectionEmpty},
        {"&Delete", 0x303, false, selectionEmpty},
        {"&Paste", 0x302, false, !clipboardHasText},
        {},
        {"Select &All", 0, false, textEmpty || wholeSelected},
    };
}

} // namespace qor
