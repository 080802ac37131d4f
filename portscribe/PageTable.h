// The eight pages of Portscribe's main window in tab order: the dialog template each is built
// from (resources/dialogs/portscribe/), the box that shows its help text (whose id also finds
// the text, HelpPages.h) and its tab title.
#pragma once
#include <array>
#include <cstdint>

namespace qor::portscribe {

struct PageRow {
    uint32_t templateId;
    uint32_t helpBoxId;
    const char* title;
};

inline constexpr std::array<PageRow, 8> PageTable = {{
    {2000, 2019, "Base"},
    {4000, 4011, "Audio (FS)"},
    {3000, 3009, "Audio (HS)"},
    {1050, 1055, "Control"},
    {5000, 5005, "MIDI"},
    {6000, 6099, "DFU"},
    {6500, 6599, "RPC"},
    {9000, 9012, "Descriptor Export"},
}};

// The main window's template, its tab strip, the hidden frame the pages are placed from, and
// the logo.
inline constexpr uint32_t MainWindowTemplate = 1000;
inline constexpr uint32_t PageTabControl = 1008;
inline constexpr uint32_t PagePlaceholder = 1009;
inline constexpr uint32_t LogoControl = 1040;

// Where every page's help box sits, in the page's dialog units; the page's controls keep left of
// it.
struct DialogUnitRect {
    uint16_t x, y, cx, cy;
};
inline constexpr DialogUnitRect HelpBoxArea = {210, 4, 116, 188};

// Controls the pages hold that the window never makes: the RPC over vendor requests and the
// "Blk" and "Hdr" exports.
inline constexpr std::array<uint32_t, 3> ControlsLeftOut = {6503, 9002, 9005};

} // namespace qor::portscribe
