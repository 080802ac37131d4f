/*
 * Checks the table of control classes, the colours a dialog gives its controls and the placing of
 * a tab's image and text. Class name and style first decide which colour request a control makes,
 * if it makes one. That request and the class name then decide between the dialog face and the
 * system colours, and an unlisted class asking as a static is written to a log. The tab layout is
 * plain rectangle arithmetic and stands apart from the rest.
 */
#include "platform/ControlClasses.h"
#include "platform/DialogStyles.h"
#include "platform/TabItemLayout.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qor;

// Case is ignored but the whole name has to match, so "Butto" finds nothing. A class found this
// way gives its name back in the table's spelling, not in the caller's.
TEST(ControlClasses, NamesMatchWithoutCaseAndOrdinalsMapToThem) {
    EXPECT_EQ(FindControlClass("BUTTON"), ControlClass::Button);
    EXPECT_EQ(FindControlClass("systreeview32"), ControlClass::TreeView);
    EXPECT_EQ(FindControlClass("Scintilla"), ControlClass::Editor);
    EXPECT_FALSE(FindControlClass("RichEdit20A"));
    EXPECT_FALSE(FindControlClass("Butto"));
    // The six ordinals dialog templates use for the predefined classes. One past them, 0x86, falls
    // back to "STATIC" instead of an empty name.
    for (uint16_t ordinal = 0x80; ordinal <= 0x85; ++ordinal)
        EXPECT_TRUE(FindControlClass(ClassNameOfOrdinal(ordinal))) << ordinal;
    EXPECT_EQ(ClassNameOfOrdinal(0x86), "STATIC");
    EXPECT_EQ(ControlClassName(*FindControlClass("msctls_TRACKBAR32")), "msctls_trackbar32");
}

TEST(ControlClasses, StaticKindControlsTakeTheFaceAndEditableOnesKeepSystemColours) {
    struct Case {
        const char* className;
        uint32_t style;
        std::optional<ColourRequest> request;
        ControlColouring answer;
    };
    // The style decides where the class does not: a group box or radio button asks as a static and
    // a push button as a button, while an edit moves from system colours to the face once it is
    // read-only or disabled.
    const Case cases[] = {
        {"Static", dlg::SS_LEFT, ColourRequest::Static, ControlColouring::DialogFace},
        {"Button", dlg::BS_GROUPBOX, ColourRequest::Static, ControlColouring::DialogFace},
        {"Button", dlg::BS_AUTORADIOBUTTON, ColourRequest::Static, ControlColouring::DialogFace},
        {"Button", dlg::BS_DEFPUSHBUTTON, ColourRequest::Button, ControlColouring::DialogFace},
        {"Edit", 0, ColourRequest::Edit, ControlColouring::System},
        {"Edit", dlg::ES_READONLY, ColourRequest::Static, ControlColouring::DialogFace},
        {"Edit", dlg::WS_DISABLED, ColourRequest::Static, ControlColouring::DialogFace},
        {"ListBox", 0, ColourRequest::ListBox, ControlColouring::System},
        {"ComboBox", dlg::CBS_DROPDOWNLIST, ColourRequest::Edit, ControlColouring::System},
        {"ScrollBar", 0, ColourRequest::ScrollBar, ControlColouring::System},
        {"msctls_trackbar32", 0, ColourRequest::Static, ControlColouring::DialogFace},
    };
    for (const Case& c : cases) {
        std::ostringstream log;
        auto request = ColourRequestOf(c.className, c.style);
        EXPECT_EQ(request, c.request) << c.className << " " << c.style;
        // Ends the test before an empty request is dereferenced in the next line.
        ASSERT_TRUE(request);
        EXPECT_EQ(AnswerColourRequest(*request, c.className, log), c.answer) << c.className << " " << c.style;
        EXPECT_EQ(log.str(), "");
    }
    // These classes give no request at all, which callers have to tell apart from a request
    // answered with system colours.
    for (const char* own : {"SysListView32", "SysTreeView32", "SysTabControl32", "Scintilla"})
        EXPECT_FALSE(ColourRequestOf(own, 0)) << own;
}

TEST(ControlClasses, AStaticRequestFromAnUnlistedClassIsLoggedAndAnsweredWithSystemColours) {
    std::ostringstream log;
    // An unknown class still counts as a static at this step; the next one notices that it is not
    // listed.
    EXPECT_EQ(ColourRequestOf("QorHexField", 0), ColourRequest::Static);
    EXPECT_EQ(AnswerColourRequest(ColourRequest::Static, "QorHexField", log), ControlColouring::System);
    EXPECT_EQ(AnswerColourRequest(ColourRequest::Static, "", log), ControlColouring::System);
    // One line for each refused name. The empty name is refused too, although it is a leading part
    // of any name, and leaves the second, empty line.
    EXPECT_EQ(log.str(), "QorHexField\n\n");
    // Compared over the length of the name read: a leading part of a listed name passes.
    EXPECT_EQ(AnswerColourRequest(ColourRequest::Static, "Stat", log), ControlColouring::DialogFace);
    // Unlike FindControlClass, this comparison minds the case.
    EXPECT_EQ(AnswerColourRequest(ColourRequest::Static, "static", log), ControlColouring::System);
    // The list of names does not matter for a dialog request: the class refused above gets the
    // face here.
    EXPECT_EQ(AnswerColourRequest(ColourRequest::Dialog, "QorHexField", log), ControlColouring::DialogFace);
    EXPECT_EQ(AnswerColourRequest(ColourRequest::ScrollBar, "ScrollBar", log), ControlColouring::System);
}

TEST(TabItemLayout, CurrentTabCentredOthersLoweredImagesIndented) {
    // Left, top, width and height. Lowering by 2 gives top 10 + 2 = 12 and height 24 - 2 = 22, so
    // the bottom edge stays at 34.
    const PixelRect item{100, 10, 80, 24};
    TabItemLayout plain = LayOutTabItem(item, false, 2, 4, std::nullopt);
    EXPECT_EQ(plain.fill, (PixelRect{100, 12, 80, 22}));
    EXPECT_FALSE(plain.image);
    EXPECT_EQ(plain.text, (PixelRect{100, 12, 80, 22})) << "no image: the text starts at the item's left edge";
    EXPECT_FALSE(plain.centredVertically);

    // With a space of 4 and an image 16 wide, the image starts at 100 + 4 = 104 and the text at
    // 104 + 16 = 120, which leaves 80 - 20 = 60 for its width. The fill is lowered as before; the
    // text is not.
    TabItemLayout current = LayOutTabItem(item, true, 2, 4, 16);
    EXPECT_EQ(current.fill, (PixelRect{100, 12, 80, 22}));
    EXPECT_EQ(current.image, (PixelPoint{104, 12}));
    EXPECT_EQ(current.text, (PixelRect{120, 10, 60, 24})) << "one space and the image further right, full height";
    EXPECT_TRUE(current.centredVertically);
}
