// The control classes that dialog templates may name, under the names the templates use, and
// how each asks to be coloured: statics, group boxes, check boxes, radio buttons, read-only
// edits and track bars take the dialog's face, editable fields and lists keep the system's
// colours.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace qor {

enum class ControlClass {
    Button,
    Edit,
    Static,
    ListBox,
    ScrollBar,
    ComboBox,
    ListView,
    TreeView,
    TrackBar,
    TabStrip,
    Editor
};

// The class a template's class name stands for ("BUTTON", "SysListView32", ...), matched
// without regard to case as window classes are; nothing for a class that is not listed.
std::optional<ControlClass> FindControlClass(std::string_view name);
// The name under which the class is registered ("Button", "msctls_trackbar32", ...).
std::string_view ControlClassName(ControlClass kind);

// The class name that a template's ordinal class stands for: 0x80 "BUTTON" to 0x85
// "COMBOBOX"; any other ordinal "STATIC".
std::string_view ClassNameOfOrdinal(uint16_t ordinal);

// What a control asks for when it paints, by the kind of its colour request.
enum class ColourRequest { MessageBox = 0, Edit = 1, ListBox = 2, Button = 3, Dialog = 4, ScrollBar = 5, Static = 6 };

// The request that a control of the registered class `className` with `style` makes; nothing
// for the classes that colour themselves (list and tree views, tab strips, the editor). A
// class that is not listed asks as a static does.
std::optional<ColourRequest> ColourRequestOf(std::string_view className, uint32_t style);

enum class ControlColouring {
    DialogFace, // drawn transparently on the dialog's background brush
    System,     // opaque, in the system's colours
};

// The dialog's answer to a colour request. A static-kind request from a class other than
// "Static", "Button", "Edit" and "msctls_trackbar32" gets the system colours and its class name
// is written to `debugLog`, a line of its own.
ControlColouring AnswerColourRequest(ColourRequest request, std::string_view className, std::ostream& debugLog);

} // namespace qor
