/*
 * Lays out the hover tip from values that were already evaluated. HoverHeader makes the line with
 * type and place, HoverTipText collects value lines according to the kind of value and then limits
 * their number, and HoverQualifies decides from the path alone whether a document takes part.
 */
#include "shell/editor/HoverTipText.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <cstdio>

namespace qor {

namespace {

// The width counts bytes, and a shorter text comes back whole.
std::string Cut(const std::string& text, size_t width) {
    return text.substr(0, width);
}

std::string Quoted(const std::string& text) {
    // The cut comes before the quotes are added, so the closing quote is kept however long the
    // text is.
    return "\"" + Cut(text, 350) + "\"";
}

} // namespace

std::string HoverHeader(const std::string& expression, const std::string& typeText, const HoverLocation& location) {
    char place[32];
    if (location.scopeRelative) {
        // The plus flag always writes a sign, so an offset of 8 joins the kind name as "+8" and 0
        // as "+0".
        std::snprintf(place, sizeof place, "%+d", location.offset);
        return "[" + typeText + "@" + location.kindName + place + "] \"" + Cut(expression, 200) + "\"";
    }
    std::snprintf(place, sizeof place, ": 0x%X", unsigned(location.address));
    return "[" + typeText + "@" + location.kindName + place + "] \"" + Cut(expression, 200) + "\" ";
}

std::string HoverTipText(const std::string& expression, const HoverValue& value, const HoverLocation& location) {
    const std::string header = HoverHeader(expression, value.typeText, location);
    bool headerShown = true;
    std::vector<std::string> lines;
    switch (value.kind) {
    case HoverValue::Kind::Pointer:
    case HoverValue::Kind::FarPointer:
        if (value.null) {
            lines.push_back("=> (" + Cut(value.typeText, 350) + "): NULL");
            break;
        }
        if (value.pointeeIsText) {
            lines.push_back("=> (" + Cut(value.typeText, 350) + "): ");
            lines.push_back(Quoted(value.valueText));
        } else {
            lines.push_back("=> (" + Cut(value.typeText, 350) + "): " + value.valueText);
        }
        // Member lines are added for near pointers only; a far pointer shows just its value.
        if (value.kind == HoverValue::Kind::Pointer)
            lines.insert(lines.end(), value.memberLines.begin(), value.memberLines.end());
        break;
    case HoverValue::Kind::Scalar:
        lines.push_back(Cut(header, 200) + " => " + Cut(value.valueText, 300));
        // The header is already part of the value line, so it must not be put on top again.
        headerShown = false;
        break;
    case HoverValue::Kind::Array:
        if (!value.simpleElements) {
            lines.push_back(header + " => " + Quoted(value.arrayText));
            headerShown = false;
            break;
        }
        if (!value.arrayText.empty())
            lines.push_back(Quoted(value.arrayText));
        // The two bounds are separate because fewer elements may have been read than the array
        // holds.
        for (size_t i = 0; i < value.elementValues.size() && i < HoverElementLines; ++i)
            lines.push_back(Cut(value.elementType, 350) + " [" + std::to_string(i) + "]: " + value.elementValues[i]);
        // This tests the array's real count, not the number of values read.
        if (value.elementCount > HoverElementLines)
            lines.push_back("...");
        break;
    case HoverValue::Kind::Structure:
        lines = value.memberLines;
        break;
    case HoverValue::Kind::Other:
        break;
    }
    std::string text = headerShown ? header + "\n" : std::string();
    // One line is given up for the dots. A text line, 15 elements and "..." make 17, so the text
    // line and elements 0 to 13 are shown, followed by the closing dots; without the text line the
    // 16 lines fit.
    const size_t shown = lines.size() <= HoverMaxLines ? lines.size() : HoverMaxLines - 1;
    for (size_t i = 0; i < shown; ++i)
        text += (i ? "\n" : "") + lines[i];
    if (shown < lines.size())
        text += "\n...";
    return text;
}

bool HoverQualifies(const std::string& path, bool projectOpen) {
    const std::string extension = PathExtension(path);
    if (extension.empty())
        return false;
    // Without a project any extension will do; the list below applies only while one is open.
    if (!projectOpen)
        return true;
    for (const char* known : {"c", "h", "s", "inc", "wyx", "lst"})
        if (StrEqualNoCase(extension, known))
            return true;
    return false;
}

} // namespace qor
