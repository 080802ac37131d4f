// The text of the tip that shows an expression's type, location and value under the mouse while
// the target is halted, without a window or a debugger: the debugger's evaluation is handed in as
// a HoverValue (its own value, type and member texts), and this lays out the header line and the
// value lines, cut to the widths and counts a tip can show.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// An evaluated expression as the debugger describes it.
struct HoverValue {
    enum class Kind { Other, Pointer, FarPointer, Scalar, Array, Structure };
    Kind kind = Kind::Other;
    std::string typeText;
    // A scalar's value, or the value of what a pointer addresses.
    std::string valueText;
    bool null = false;          // a pointer without a value
    bool pointeeIsText = false; // what the pointer addresses shows as text
    // A structure's member lines, or those of what a (near) pointer addresses.
    std::vector<std::string> memberLines;
    // Arrays: whether the elements are pointers or scalars, the array read as text (empty for
    // none), the element type, the values of the first elements read and the element count.
    bool simpleElements = false;
    std::string arrayText;
    std::string elementType;
    std::vector<std::string> elementValues;
    size_t elementCount = 0;
};

// Where the value lies: relative to a scope (a kind name and an offset) or at an address.
struct HoverLocation {
    bool scopeRelative = false;
    std::string kindName;
    int offset = 0;
    uint32_t address = 0;
};

inline constexpr size_t HoverElementLines = 15;
inline constexpr size_t HoverMaxLines = 16;

std::string HoverHeader(const std::string& expression, const std::string& typeText, const HoverLocation& location);
// The whole tip: the header line (unless a scalar's or a text array's line takes its place) and
// the value lines, at most HoverMaxLines of them (else the first 15 and "...").
std::string HoverTipText(const std::string& expression, const HoverValue& value, const HoverLocation& location);

// Whether a document is evaluated at all: it needs an extension, and while a project is open
// one of .c .h .s .inc .wyx .lst (any case).
bool HoverQualifies(const std::string& path, bool projectOpen);

} // namespace qor
