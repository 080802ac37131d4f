// The debug bar's controls as its three pages lay them out, in dialog units of one shared
// coordinate space (136 x 394): the Kyv page (template 109) at the top, and below it either the
// Wyx page (298) or the synthesis page (108). The window builds its controls from these rows;
// the page lists and enable rules of the bar name the same ids.
#pragma once
#include <cstdint>
#include <vector>

namespace qor {

enum class DebugBarControlKind { Group, Label, Edit, Button, IconButton, Check, DropList, Combo, Spin };

namespace DebugBarStyle {
inline constexpr unsigned Right = 1;      // text aligned to the right
inline constexpr unsigned ReadOnly = 2;   // cannot be typed in
inline constexpr unsigned Hidden = 4;     // made hidden
inline constexpr unsigned OwnerDrawn = 8; // the core combo draws its entries
} // namespace DebugBarStyle

struct DebugBarControl {
    uint32_t templateId = 0;
    int id = 0;
    DebugBarControlKind kind = DebugBarControlKind::Label;
    const char* text = "";
    int x = 0, y = 0, width = 0, height = 0;
    unsigned style = 0;
};

namespace DebugBarTemplate {
inline constexpr uint32_t KyvPage = 109;
inline constexpr uint32_t WyxPage = 298;
inline constexpr uint32_t SynthesisPage = 108;
inline constexpr int Width = 136;
inline constexpr int Height = 394;
} // namespace DebugBarTemplate

// Every control of the three pages in the order the bar adds them: Wyx, synthesis, Kyv.
const std::vector<DebugBarControl>& DebugBarControls();
// The row of an id; null when no page has it.
const DebugBarControl* FindDebugBarControl(int id);

} // namespace qor
