// One register field of the debug bar without its window: which register it shows, its display
// format and width, the text it shows for a value, whether a typed text differs from it, what the
// text reads as, and the format items of its context menu. The even Kyv fields R0, R2, R4 and R6
// can take the pair look: the field then shows its register and the odd partner as one 32-bit
// value (labelled DR0 ... DR3), on "Double Register" or while their format is Float.
//
// The wx edit control of the field (debugviews/wx/QorDebugEdit.h) holds one of these.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

enum class RegisterFieldKind {
    Hex,      // IP, DP0, DP1, XSP, BP of the Kyv, Base and IP of the Wyx: hexadecimal text only
    KyvR,     // R1, R3, R5, R7
    KyvReven, // R0, R2, R4, R6 with their pair look
    KyvDR,    // DR4-DR7
    WyxR,     // R0-R7 of a Wyx core (R6/R7 56 bits in the extended mode)
    WyxX,     // X0-X7 of a Wyx core
};

struct RegisterMenuItem {
    std::string text; // empty: a separator
    int value = 0;
    bool checked = false;
    bool grayed = false;
    bool checkable = false; // the format items show their check mark
};

class RegisterField {
public:
    // `index` is the register index of the field's table (Kyv R0 = 0 ... Wyx R0 = 17, X0 = 25).
    RegisterField(RegisterFieldKind kind, int index, int controlId) : kind_(kind), index_(index), id_(controlId) {}

    RegisterFieldKind Kind() const { return kind_; }
    int Index() const { return index_; }
    int ControlId() const { return id_; }
    int Format() const { return format_; }
    bool Paired() const { return paired_; }
    // The pair look of an even Kyv field: paired, or Float.
    bool PairLook() const;

    // A format from the menu; DoubleRegister toggles the pair flag and keeps the format.
    void SetFormat(int format);
    // R6/R7 of a Wyx core are 56 bits wide while the core's extended flag is set.
    void SetAccumulatorExtended(bool extended) { extended_ = extended; }
    void SetValue(uint64_t value) { value_ = value; }
    // The odd partner of an even Kyv field.
    void SetPartnerValue(uint64_t value) { partner_ = value; }
    uint64_t Value() const;
    int Width() const;

    // The text for the current value; it becomes the last text shown.
    std::string Display(int currentFixed);
    const std::string& LastText() const { return lastText_; }
    bool TextChanged(std::string_view text) const { return text != lastText_; }
    // What a typed text reads as in the field's format and width; none when refused.
    std::optional<uint64_t> Parse(std::string_view text, int currentFixed) const;

    // The field's label in its look: "DR0" or "R0" for an even Kyv field; empty for the others.
    std::string Label() const;
    uint32_t Background() const;
    // The format items after the clipboard items and a separator (none for a hex field).
    std::vector<RegisterMenuItem> FormatMenu(int currentFixed) const;

private:
    RegisterFieldKind kind_;
    int index_;
    int id_;
    int format_ = 0;
    bool paired_ = false;
    bool extended_ = false;
    uint64_t value_ = 0;
    uint64_t partner_ = 0;
    std::string lastText_;
};

// The clipboard items every field's menu begins with: Copy, Cut, Delete (grayed without a
// selection), Paste (grayed without text on the clipboard), a separator and Select All (grayed
// for an empty or wholly selected text). Values are the edit messages they send; Select All has 0.
std::vector<RegisterMenuItem> ClipboardMenu(bool textEmpty, bool selectionEmpty, bool wholeSelected,
                                            bool clipboardHasText);

} // namespace qor
