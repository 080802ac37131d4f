// The debug bar's places in pixels: dialog units as the font gives them where nothing needs more,
// a field that needs more room widened with its neighbours moved on and its group box grown, no
// two controls brought together that were apart in units, and each page widened on its own.
#include "debugviews/DebugBarPlaces.h"

#include "debugviews/DebugBarFieldTexts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

constexpr DebugBarUnits Units{7, 15};

size_t RowOf(int id) {
    const std::vector<DebugBarControl>& rows = DebugBarControls();
    return static_cast<size_t>(std::find_if(rows.begin(), rows.end(), [id](const auto& r) { return r.id == id; }) -
                               rows.begin());
}

DebugBarPlaces Place(const std::vector<std::pair<int, DebugBarPixels>>& needs,
                     const std::vector<DebugBarSpanNeed>& spans = {}) {
    std::vector<DebugBarPixels> all(DebugBarControls().size());
    for (const auto& [id, need] : needs)
        all[RowOf(id)] = need;
    return PlaceDebugBarControls(DebugBarControls(), all, spans, Units);
}

bool Meet(const DebugBarRect& a, const DebugBarRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool MeetInUnits(const DebugBarControl& a, const DebugBarControl& b) {
    auto height = [](const DebugBarControl& r) {
        const bool list = r.kind == DebugBarControlKind::DropList || r.kind == DebugBarControlKind::Combo;
        return list ? std::min(r.height, ClosedListHeight) : r.height;
    };
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + height(b) && b.y < a.y + height(a);
}

TEST(DebugBarPlaces, WithoutNeedsEveryControlSitsAtItsUnits) {
    const DebugBarPlaces places = Place({});
    const std::vector<DebugBarControl>& rows = DebugBarControls();
    for (size_t i = 0; i < rows.size(); ++i) {
        const DebugBarControl& r = rows[i];
        const int height = r.kind == DebugBarControlKind::DropList || r.kind == DebugBarControlKind::Combo
                               ? std::min(r.height, ClosedListHeight)
                               : r.height;
        const DebugBarRect plain{r.x * Units.x / 4, r.y * Units.y / 8,
                                 (r.x + r.width) * Units.x / 4 - r.x * Units.x / 4,
                                 (r.y + height) * Units.y / 8 - r.y * Units.y / 8};
        EXPECT_EQ(places.controls[i], plain) << r.id;
    }
    EXPECT_EQ(places.area.width, DebugBarTemplate::Width * Units.x / 4);
    EXPECT_EQ(places.area.height, DebugBarTemplate::Height * Units.y / 8);
}

TEST(DebugBarPlaces, AFieldThatNeedsMoreRoomGetsItAndItsNeighboursMoveOn) {
    // The IP field (32 units, 56 px) needs 100 px and one more pixel of height; the R0 field
    // below it needs 80 px.
    const DebugBarPlaces plain = Place({});
    const DebugBarPlaces places = Place({{10102, {100, 23}}, {10103, {80, 0}}});
    const DebugBarRect& ip = places.controls[RowOf(10102)];
    EXPECT_EQ(ip.width, 100);
    EXPECT_EQ(ip.height, 23);
    EXPECT_EQ(places.controls[RowOf(10103)].width, 80);
    // Kyv Reset follows the IP field; the Kyv group still holds both, and the bar grew by as much.
    const DebugBarRect& reset = places.controls[RowOf(10136)];
    EXPECT_EQ(reset.x, ip.x + ip.width);
    const DebugBarRect& group = places.controls[RowOf(10101)];
    EXPECT_GE(group.x + group.width, places.controls[RowOf(10123)].x + places.controls[RowOf(10123)].width);
    EXPECT_EQ(places.area.width - plain.area.width, 100 - 56);
    EXPECT_GT(places.area.height, plain.area.height);

    // Nothing that stood apart in units meets in pixels.
    const std::vector<DebugBarControl>& rows = DebugBarControls();
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (!MeetInUnits(rows[i], rows[j])) {
                EXPECT_FALSE(Meet(places.controls[i], places.controls[j])) << rows[i].id << " " << rows[j].id;
            }
}

TEST(DebugBarPlaces, EachPageIsWidenedOnItsOwn) {
    // Wyx R6 (90 units) needing 300 px widens the Wyx page, not the Kyv page above it.
    const DebugBarPlaces plain = Place({});
    const DebugBarPlaces places = Place({{10316, {300, 0}}});
    EXPECT_EQ(places.controls[RowOf(10316)].width, 300);
    EXPECT_EQ(places.controls[RowOf(10101)], plain.controls[RowOf(10101)]);
    EXPECT_EQ(places.controls[RowOf(10123)], plain.controls[RowOf(10123)]);
    EXPECT_GT(places.controls[RowOf(10300)].width, plain.controls[RowOf(10300)].width);
    EXPECT_EQ(places.controls[RowOf(10232)], plain.controls[RowOf(10232)]);
}

TEST(DebugBarPlaces, ASpanThatMustHoldMoreWidensWhatItCovers) {
    // R1's label and field together (13..55 units) hold R0's pair look.
    const DebugBarPlaces places = Place({}, {{DebugBarTemplate::KyvPage, 13, 55, 200}});
    const DebugBarRect& label = places.controls[RowOf(10113)];
    const DebugBarRect& field = places.controls[RowOf(10104)];
    EXPECT_EQ(field.x + field.width - label.x, 200);
}

TEST(DebugBarFieldTexts, FieldsAreSizedForEveryBoundedFormatAndTheUnknownText) {
    auto has = [](const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    const std::vector<std::string> r1 = RegisterFieldTexts(RegisterField(RegisterFieldKind::KyvR, 1, 10104));
    for (const char* text : {"FFFF", "-32768", "-1.0000", "????"})
        EXPECT_TRUE(has(r1, text)) << text;
    EXPECT_FALSE(std::any_of(r1.begin(), r1.end(), [](const std::string& t) { return t.size() > 7; }));
    const std::vector<std::string> pair = PairLookTexts(RegisterField(RegisterFieldKind::KyvReven, 0, 10103));
    for (const char* text : {"FFFFFFFF", "-2147483648", "-1.00000000"})
        EXPECT_TRUE(has(pair, text)) << text;
    // Wyx R6 is 56 bits wide in the extended mode.
    const std::vector<std::string> r6 = RegisterFieldTexts(RegisterField(RegisterFieldKind::WyxR, 23, 10316));
    EXPECT_TRUE(has(r6, "FFFFFF"));
    EXPECT_TRUE(has(r6, "FFFFFFFFFFFFFF"));
    EXPECT_TRUE(has(r6, "-36028797018963968"));
    // The hex fields show the unknown value as eight question marks, a pair of words as one.
    EXPECT_TRUE(has(HexFieldTexts(10124), "????????"));
    EXPECT_TRUE(has(HexFieldTexts(10124), "FFFF:FFFF"));
    EXPECT_TRUE(has(HexFieldTexts(10203), "????????"));
    EXPECT_TRUE(HexFieldTexts(10103).empty());
    EXPECT_EQ(UnknownRegisterText(16), "????");
    EXPECT_EQ(UnknownRegisterText(56), "??????????????");
}

} // namespace
} // namespace qor
