// The colour answer repeats the dialog face rule of the controls' first home: the class name is
// compared over the length of the name the window reports, so a name that is a leading part of
// a listed one passes too.
#include "platform/ControlClasses.h"

#include "platform/DialogStyles.h"

#include <array>
#include <ostream>

namespace qor {

namespace {

struct ClassName {
    ControlClass kind;
    std::string_view name;
};

// Read in both directions: FindControlClass goes from name to kind, ControlClassName from kind to
// name. A new ControlClass needs a row here, or it is never found and its name comes back empty.
constexpr std::array<ClassName, 11> Classes = {{
    {ControlClass::Button, "Button"},
    {ControlClass::Edit, "Edit"},
    {ControlClass::Static, "Static"},
    {ControlClass::ListBox, "ListBox"},
    {ControlClass::ScrollBar, "ScrollBar"},
    {ControlClass::ComboBox, "ComboBox"},
    {ControlClass::ListView, "SysListView32"},
    {ControlClass::TreeView, "SysTreeView32"},
    {ControlClass::TrackBar, "msctls_trackbar32"},
    {ControlClass::TabStrip, "SysTabControl32"},
    {ControlClass::Editor, "Scintilla"},
}};

// Folds A-Z only, so the result does not depend on the locale.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

} // namespace

std::optional<ControlClass> FindControlClass(std::string_view name) {
    for (const ClassName& c : Classes)
        if (EqualIgnoringCase(c.name, name))
            return c.kind;
    return std::nullopt;
}

std::string_view ControlClassName(ControlClass kind) {
    for (const ClassName& c : Classes)
        if (c.kind == kind)
            return c.name;
    return {};
}

// The upper-case names still match the table, because FindControlClass ignores case. 0x82 has no
// case of its own and gives "STATIC" like other ordinals.
std::string_view ClassNameOfOrdinal(uint16_t ordinal) {
    switch (ordinal) {
    case 0x80:
        return "BUTTON";
    case 0x81:
        return "EDIT";
    case 0x83:
        return "LISTBOX";
    case 0x84:
        return "SCROLLBAR";
    case 0x85:
        return "COMBOBOX";
    default:
        return "STATIC";
    }
}

// Only the request is chosen here; AnswerColourRequest then decides the colours.
std::optional<ColourRequest> ColourRequestOf(std::string_view className, uint32_t style) {
    auto kind = FindControlClass(className);
    if (!kind)
        return ColourRequest::Static;
    switch (*kind) {
    case ControlClass::Button: {
        // The mask leaves just the button type. Without it, bits such as WS_CHILD would make both
        // comparisons fail, and push buttons would ask as statics, as check boxes and group boxes
        // do.
        uint32_t type = style & dlg::BS_TYPEMASK;
        return (type == dlg::BS_PUSHBUTTON || type == dlg::BS_DEFPUSHBUTTON) ? ColourRequest::Button
                                                                             : ColourRequest::Static;
    }
    case ControlClass::Edit:
        // Either bit is enough: a disabled edit asks as a static even if it is not read-only.
        return (style & (dlg::ES_READONLY | dlg::WS_DISABLED)) ? ColourRequest::Static : ColourRequest::Edit;
    case ControlClass::Static:
    case ControlClass::TrackBar:
        return ColourRequest::Static;
    case ControlClass::ListBox:
        return ColourRequest::ListBox;
    // Shares the edit's request, which AnswerColourRequest leaves in the system's colours.
    case ControlClass::ComboBox:
        return ColourRequest::Edit;
    case ControlClass::ScrollBar:
        return ColourRequest::ScrollBar;
    case ControlClass::ListView:
    case ControlClass::TreeView:
    case ControlClass::TabStrip:
    case ControlClass::Editor:
        return std::nullopt;
    }
    // Reached only by a value outside the enumeration, since the cases above cover every
    // ControlClass.
    return std::nullopt;
}

ControlColouring AnswerColourRequest(ColourRequest request, std::string_view className, std::ostream& debugLog) {
    switch (request) {
    case ColourRequest::Static:
        // The test asks whether the listed name begins with the reported one: "Stat" passes,
        // "StaticText" does not. Case counts here, unlike in FindControlClass. An empty name would
        // be a leading part of every entry, so it is ruled out first and ends in the log as an
        // empty line.
        for (std::string_view listed : {"Static", "Button", "Edit", "msctls_trackbar32"})
            if (!className.empty() && listed.starts_with(className))
                return ControlColouring::DialogFace;
        debugLog << className << '\n';
        return ControlColouring::System;
    case ColourRequest::Dialog:
    case ColourRequest::Button:
        return ControlColouring::DialogFace;
    // Message boxes, edits, list boxes and scroll bars end here, with nothing logged.
    default:
        return ControlColouring::System;
    }
}

} // namespace qor
