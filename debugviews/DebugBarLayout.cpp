// The debug bar's page layouts; see DebugBarLayout.h.
#include "debugviews/DebugBarLayout.h"

#include <algorithm>

namespace qor {

namespace {

using Kind = DebugBarControlKind;
namespace style = DebugBarStyle;

// Indexed by register number and shared by the Wyx and the Kyv page.
constexpr const char* RegisterNames[] = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"};
constexpr const char* XNames[] = {"X0", "X1", "X2", "X3", "X4", "X5", "X6", "X7"};
// Entry 0 is DR4, so the index is the register number less four.
constexpr const char* DrNames[] = {"DR4", "DR5", "DR6", "DR7"};

// Each row gives template, id, kind, text, x, y, width, height and style, in the member order of
// DebugBarControl. Swapping two numbers still compiles, so check new rows against that order.
void AddWyxPage(std::vector<DebugBarControl>& rows) {
    const uint32_t t = DebugBarTemplate::WyxPage;
    rows.push_back({t, 10300, Kind::Group, "Wyx", 7, 136, 121, 180, 0});
    rows.push_back({t, 10301, Kind::DropList, "", 13, 147, 108, 93, style::OwnerDrawn});
    rows.push_back({t, 10338, Kind::Label, "", 14, 166, 12, 11, style::Hidden});
    rows.push_back({t, 10334, Kind::DropList, "", 29, 164, 66, 93, 0});
    rows.push_back({t, 10335, Kind::IconButton, "", 98, 163, 18, 16, 0});
    rows.push_back({t, 10368, Kind::Label, "IP", 13, 184, 8, 8, 0});
    rows.push_back({t, 10318, Kind::Edit, "", 31, 182, 37, 12, style::Right | style::ReadOnly});
    rows.push_back({t, 10370, Kind::Label, "Base", 13, 199, 17, 8, 0});
    rows.push_back({t, 10320, Kind::Edit, "", 38, 197, 30, 12, style::Right});
    // Rows are 12 units apart, the height of an edit, so the fields touch without overlapping.
    // Labels sit 3 units lower than their edits to line up with the text: R0 has its label at 215
    // and its edit at 212.
    for (int n = 0; n < 8; ++n) {
        rows.push_back({t, 10360 + n, Kind::Label, RegisterNames[n], 13, 215 + 12 * n, 10, 8, 0});
        // R6 and R7 are wider because they can hold 56 bits. They fit only because they start
        // below the X column: R6 begins at 212 + 72 = 284, while X7 ends at 185 + 84 + 12 = 281.
        // R0 to R5 end at 25 + 43 = 68, left of the X labels at 75.
        rows.push_back({t, 10310 + n, Kind::Edit, "", 25, 212 + 12 * n, n >= 6 ? 90 : 43, 12, style::Right});
    }
    for (int n = 0; n < 8; ++n) {
        rows.push_back({t, 10352 + n, Kind::Label, XNames[n], 75, 188 + 12 * n, 10, 8, 0});
        rows.push_back({t, 10302 + n, Kind::Edit, "", 87, 185 + 12 * n, 30, 12, style::Right});
    }
}

void AddSynthesisPage(std::vector<DebugBarControl>& rows) {
    const uint32_t t = DebugBarTemplate::SynthesisPage;
    rows.push_back({t, 10232, Kind::Group, "Synthesis", 8, 140, 121, 203, 0});
    rows.push_back({t, 10252, Kind::Label, "MA1", 32, 151, 16, 8, 0});
    // The fields of a column end where the next one begins: drawn from their units alone they
    // would cover each other's frames by a unit or two.
    rows.push_back({t, 10202, Kind::Edit, "", 17, 162, 25, 10, 0});
    rows.push_back({t, 10203, Kind::Edit, "", 42, 162, 21, 10, 0});
    rows.push_back({t, 10204, Kind::Edit, "", 17, 172, 25, 12, 0});
    rows.push_back({t, 10205, Kind::Edit, "", 42, 172, 21, 12, 0});
    rows.push_back({t, 10256, Kind::Label, "MA2", 87, 153, 16, 8, 0});
    const int ma2Rows[] = {162, 172, 183, 194};
    // Each height but the last is the distance to the next row: 172 - 162 = 10, 183 - 172 = 11,
    // 194 - 183 = 11. Moving a row means changing the height above it too.
    const int ma2Heights[] = {10, 11, 11, 12};
    for (int n = 0; n < 4; ++n)
        rows.push_back({t, 10206 + n, Kind::Edit, "", 72, ma2Rows[n], 47, ma2Heights[n], 0});
    rows.push_back({t, 10234, Kind::Button, "Refresh", 20, 194, 40, 13, 0});
    rows.push_back({t, 10260, Kind::Label, "MB", 33, 212, 12, 8, 0});
    rows.push_back({t, 10266, Kind::Label, "MX", 72, 212, 12, 8, 0});
    rows.push_back({t, 10270, Kind::Label, "MY", 102, 212, 12, 8, 0});
    // MX and MY share one set of rows, MB has its own: the last MB field starts at 255, the last
    // of the others at 254. The heights follow from the gaps, so the third is 11 for MB and 10 for
    // MX and MY. All end above the ML group at 268.
    const int mbRows[] = {222, 233, 244, 255};
    const int mxRows[] = {222, 233, 244, 254};
    const int mbHeights[] = {11, 11, 11, 12};
    const int mxHeights[] = {11, 11, 10, 12};
    for (int n = 0; n < 4; ++n) {
        // The ids run on by row within a column: MB takes 10210 to 10213, MX 10216 to 10219 and MY
        // 10220 to 10223. The two ids between MB and MX belong to the MP and LNK buttons below, so
        // no column can grow by a row without new ids.
        rows.push_back({t, 10210 + n, Kind::Edit, "", 15, mbRows[n], 47, mbHeights[n], 0});
        rows.push_back({t, 10216 + n, Kind::Edit, "", 66, mxRows[n], 26, mxHeights[n], 0});
        rows.push_back({t, 10220 + n, Kind::Edit, "", 96, mxRows[n], 26, mxHeights[n], 0});
    }
    rows.push_back({t, 10275, Kind::Group, "ML", 14, 268, 109, 35, 0});
    rows.push_back({t, 10274, Kind::Label, "ALG", 22, 278, 15, 8, 0});
    rows.push_back({t, 10224, Kind::Edit, "", 18, 287, 26, 12, 0});
    rows.push_back({t, 10225, Kind::Check, "IDL", 53, 278, 27, 10, 0});
    rows.push_back({t, 10226, Kind::Check, "JND", 53, 290, 30, 10, 0});
    rows.push_back({t, 10280, Kind::Label, "Next Slot", 86, 278, 30, 8, 0});
    rows.push_back({t, 10230, Kind::Edit, "", 87, 287, 26, 12, 0});
    rows.push_back({t, 10283, Kind::Group, "Slot", 14, 306, 84, 31, 0});
    // The height of 214 would reach down to 532, past the page's 394 units. As in a Windows dialog
    // template, a combo's height includes its opened list; the same goes for the 93 of the two
    // lists on the Wyx page.
    rows.push_back({t, 10233, Kind::Combo, "", 18, 318, 32, 214, 0});
    rows.push_back({t, 10231, Kind::Spin, "Spin2", 51, 316, 11, 16, 0});
    rows.push_back({t, 10215, Kind::Button, "LNK", 75, 316, 18, 16, 0});
    rows.push_back({t, 10214, Kind::Button, "MP", 104, 316, 18, 16, 0});
}

// The group ends at 3 + 133 = 136, where the Wyx group begins, so making this page taller means
// moving both pages below it.
void AddKyvPage(std::vector<DebugBarControl>& rows) {
    const uint32_t t = DebugBarTemplate::KyvPage;
    rows.push_back({t, 10101, Kind::Group, "Kyv", 7, 3, 121, 133, 0});
    rows.push_back({t, 10111, Kind::Label, "IP", 13, 15, 8, 8, 0});
    rows.push_back({t, 10102, Kind::Edit, "", 28, 13, 32, 12, 0});
    // The two icon buttons adjoin the IP field without a gap: it ends at 28 + 32 = 60, the first
    // button at 72 and the second at 84, just short of the SP label at 86.
    rows.push_back({t, 10136, Kind::IconButton, "Kyv Reset", 60, 13, 12, 12, 0});
    rows.push_back({t, 10160, Kind::IconButton, "H", 72, 13, 12, 12, 0});
    // Labels and edits have separate id runs, 10112 to 10119 and 10103 to 10110. The last edit
    // ends at 27 + 84 + 12 = 123, where the row of flag checks starts.
    for (int n = 0; n < 8; ++n) {
        rows.push_back({t, 10112 + n, Kind::Label, RegisterNames[n], 13, 29 + 12 * n, 10, 8, 0});
        rows.push_back({t, 10103 + n, Kind::Edit, "", 25, 27 + 12 * n, 30, 12, style::Right});
    }
    rows.push_back({t, 10128, Kind::Label, "SP", 86, 15, 10, 8, style::Hidden});
    rows.push_back({t, 10123, Kind::Edit, "", 97, 13, 25, 12, style::Right | style::ReadOnly});
    rows.push_back({t, 10129, Kind::Label, "DP0", 60, 28, 15, 8, 0});
    rows.push_back({t, 10124, Kind::Edit, "", 75, 26, 48, 12, style::Right});
    rows.push_back({t, 10130, Kind::Label, "DP1", 60, 40, 15, 8, 0});
    rows.push_back({t, 10125, Kind::Edit, "", 75, 38, 48, 12, style::Right});
    rows.push_back({t, 10131, Kind::Label, "XSP", 60, 52, 15, 8, 0});
    rows.push_back({t, 10126, Kind::Edit, "", 75, 50, 48, 12, style::Right});
    rows.push_back({t, 10151, Kind::Check, "IE", 60, 64, 23, 10, 0});
    rows.push_back({t, 10132, Kind::Label, "BP", 84, 64, 10, 8, 0});
    rows.push_back({t, 10127, Kind::Edit, "", 98, 62, 25, 12, style::Right});
    // Here the ids alternate: edits take the even ones from 10152 to 10158 and labels the odd ones
    // from 10153 to 10159. DR5, at n = 1, has edit 10154 and label 10155.
    for (int n = 0; n < 4; ++n) {
        rows.push_back({t, 10153 + 2 * n, Kind::Label, DrNames[n], 60, 77 + 12 * n, 16, 8, 0});
        rows.push_back({t, 10152 + 2 * n, Kind::Edit, "", 77, 75 + 12 * n, 47, 12, style::Right});
    }
    rows.push_back({t, 10120, Kind::Check, "Z", 16, 123, 21, 10, 0});
    rows.push_back({t, 10121, Kind::Check, "S", 40, 123, 21, 10, 0});
    rows.push_back({t, 10122, Kind::Check, "CY", 64, 123, 25, 10, 0});
    rows.push_back({t, 10150, Kind::Check, "OVF", 92, 123, 30, 10, 0});
}

std::vector<DebugBarControl> MakeControls() {
    std::vector<DebugBarControl> rows;
    AddWyxPage(rows);
    AddSynthesisPage(rows);
    AddKyvPage(rows);
    return rows;
}

} // namespace

// Built on the first call and constant from then on, so references and row pointers stay valid
// until the program ends.
const std::vector<DebugBarControl>& DebugBarControls() {
    static const std::vector<DebugBarControl> controls = MakeControls();
    return controls;
}

// A linear search over all three pages. It relies on ids being unique across them, since only the
// first match is returned; a new control needs an id that no other page uses.
const DebugBarControl* FindDebugBarControl(int id) {
    const std::vector<DebugBarControl>& rows = DebugBarControls();
    auto found = std::find_if(rows.begin(), rows.end(), [id](const DebugBarControl& row) { return row.id == id; });
    return found == rows.end() ? nullptr : &*found;
}

} // namespace qor
