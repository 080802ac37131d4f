// The ten theme palettes. Light themes differ in their chrome tint; the Office 2007 styles keep
// their dialog faces (Luna Blue 193,215,245; Obsidian Black 225,226,229; Aqua 212,218,233;
// Silver 208,212,221); the others take the system's window colour (the plain one the button
// face) when a dialog paints, with white and light grey standing in where no system is asked.
#include "platform/Palette.h"

namespace qor {

namespace {

constexpr Rgb White{255, 255, 255};
constexpr Rgb Black{0, 0, 0};
constexpr Rgb ButtonFace{240, 240, 240};
constexpr Rgb DarkText{30, 30, 30};

constexpr Palette Light(const char* name, Rgb frame, Rgb caption, Rgb accent, Rgb dialogFace, DialogFaceSource source) {
    return Palette{name,  false, frame,    DarkText,           White,  DarkText,   caption, White, White,
                   Black, frame, DarkText, Rgb{160, 160, 160}, accent, dialogFace, source};
}

constexpr auto Fixed = DialogFaceSource::Fixed;
constexpr auto SystemWindow = DialogFaceSource::SystemWindow;
constexpr auto SystemFace = DialogFaceSource::SystemFace;

constexpr Palette Palettes[VisualStyleCount] = {
    Light("Office 2003", Rgb{221, 236, 254}, Rgb{59, 97, 156}, Rgb{255, 238, 194}, White, SystemWindow),
    Light("Standard", ButtonFace, Rgb{153, 180, 209}, Rgb{51, 153, 255}, ButtonFace, SystemFace),
    Light("Office XP", Rgb{246, 246, 246}, Rgb{10, 36, 106}, Rgb{182, 189, 210}, White, SystemWindow),
    Light("Visual Studio 2005", Rgb{229, 229, 215}, Rgb{59, 129, 206}, Rgb{193, 210, 238}, White, SystemWindow),
    Light("Windows", ButtonFace, Rgb{0, 84, 227}, Rgb{49, 106, 197}, White, SystemWindow),
    Light("Windows 7", Rgb{233, 238, 246}, Rgb{91, 132, 185}, Rgb{204, 232, 255}, White, SystemWindow),
    Light("Office 2007 Blue", Rgb{191, 219, 255}, Rgb{21, 66, 139}, Rgb{255, 226, 148}, Rgb{193, 215, 245}, Fixed),
    Palette{"Office 2007 Black", true, Rgb{45, 45, 48}, Rgb{230, 230, 230}, // frame
            Rgb{30, 30, 30}, Rgb{220, 220, 220},                            // pane
            Rgb{0, 122, 204}, White,                                        // caption
            Rgb{62, 62, 66}, White,                                         // active tab
            Rgb{45, 45, 48}, Rgb{170, 170, 170},                            // inactive tab
            Rgb{63, 63, 70}, Rgb{51, 153, 255},                             // border, accent
            Rgb{225, 226, 229}, Fixed},
    Light("Office 2007 Aqua", Rgb{200, 212, 232}, Rgb{67, 93, 142}, Rgb{255, 226, 148}, Rgb{212, 218, 233}, Fixed),
    Light("Office 2007 Silver", Rgb{208, 212, 221}, Rgb{83, 95, 115}, Rgb{255, 226, 148}, Rgb{208, 212, 221}, Fixed),
};

} // namespace

const Palette& PaletteForVisualStyle(int value) {
    return Palettes[NormaliseVisualStyle(value)];
}

} // namespace qor
