// Where the debug bar's controls go in pixels. The rows give places in dialog units, which the
// bar's font turns into pixels; but the toolkit's entries, buttons and check boxes take more room
// around their text than the units allow, and a value cut short is a value misread. So each axis
// is stretched where a control needs more pixels than its units give: a control keeps its units'
// size or gets what it needs, whichever is more, and everything to its right (or below it) moves
// on by as much. Controls that did not meet in units do not meet in pixels, and one that held
// another (a group box) still holds it.
//
// Sideways each page is stretched on its own (the Kyv page does not widen for a Wyx field);
// downwards the pages share one axis, as they sit one below the other.
#pragma once
#include "debugviews/DebugBarLayout.h"

#include <vector>

namespace qor {

// Pixels per four horizontal and per eight vertical dialog units (the base units of the font).
struct DebugBarUnits {
    int x = 0, y = 0;
};

struct DebugBarPixels {
    int width = 0, height = 0; // 0: no more than the units give
};

struct DebugBarRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DebugBarRect&) const = default;
};

// A stretch of one page's horizontal units that must hold `pixels` (the span of a field that
// moves over its neighbours, as an even Kyv register field does in its pair look).
struct DebugBarSpanNeed {
    uint32_t templateId = 0;
    int begin = 0, end = 0;
    int pixels = 0;
};

// One dialog-unit axis stretched to hold what is asked of it; see the head of this file.
class StretchedAxis {
public:
    // A plain unit is `pixelsPerStep` / `unitsPerStep` pixels (the base unit per 4 sideways, per 8
    // downwards), rounded down from the axis' origin as the toolkit rounds.
    StretchedAxis(int pixelsPerStep, int unitsPerStep) : pixels_(pixelsPerStep), units_(unitsPerStep) {}

    // The units from `begin` to `end` hold at least `pixels`.
    void Need(int begin, int end, int pixels);
    // Solves the axis; At answers after it.
    void Solve();
    // The pixel of a unit; units between those named by Need are kept at their plain distance.
    int At(int unit) const;

private:
    int Plain(int unit) const { return unit * pixels_ / units_; }

    struct Span {
        int begin, end, pixels;
    };
    int pixels_;
    int units_;
    std::vector<Span> spans_;
    std::vector<int> marks_;  // units named, ascending
    std::vector<int> placed_; // their pixels
};

// Height in units of a drop-down list's closed box (a list row's own height is its open list's).
inline constexpr int ClosedListHeight = 12;

struct DebugBarPlaces {
    std::vector<DebugBarRect> controls; // beside the rows
    // The bar's whole area (DebugBarTemplate::Width x Height units) stretched alike.
    DebugBarPixels area;
};

// The pixel places of `rows` (DebugBarControls' order) from the units of the font, what each
// control needs (`needs` beside `rows`) and the spans that must hold more.
DebugBarPlaces PlaceDebugBarControls(const std::vector<DebugBarControl>& rows, const std::vector<DebugBarPixels>& needs,
                                     const std::vector<DebugBarSpanNeed>& spans, DebugBarUnits units);

} // namespace qor
