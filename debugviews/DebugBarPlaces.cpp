// The debug bar's stretched places; see DebugBarPlaces.h.
#include "debugviews/DebugBarPlaces.h"

#include <algorithm>
#include <map>

namespace qor {

// Empty and reversed ranges are dropped here, so in each stored span `begin` lies below `end`.
// Solve depends on that: the mark a span starts from must come before the mark it ends at.
void StretchedAxis::Need(int begin, int end, int pixels) {
    if (end > begin)
        spans_.push_back({begin, end, pixels});
}

void StretchedAxis::Solve() {
    // Unit 0 is a mark even when nothing was asked for, so `marks_[0]` and `placed_[0]` exist
    // below.
    marks_ = {0};
    for (const Span& span : spans_) {
        marks_.push_back(span.begin);
        marks_.push_back(span.end);
    }
    std::sort(marks_.begin(), marks_.end());
    marks_.erase(std::unique(marks_.begin(), marks_.end()), marks_.end());
    // Ordered by end, the spans can be consumed by one iterator that moves forward along with the
    // marks.
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.end < b.end; });
    placed_.assign(marks_.size(), 0);
    placed_[0] = Plain(marks_[0]);
    auto span = spans_.begin();
    for (size_t k = 1; k < marks_.size(); ++k) {
        // The plain distance is the lower bound and a span can only push the mark further. With 6
        // pixels per 4 units, a need of 75 pixels for units 0 to 40 puts mark 40 at 75 instead of
        // 60.
        int pixel = placed_[k - 1] + Plain(marks_[k]) - Plain(marks_[k - 1]);
        // Every span ending here begins at a mark already placed.
        for (; span != spans_.end() && span->end == marks_[k]; ++span)
            pixel = std::max(pixel, At(span->begin) + span->pixels);
        placed_[k] = pixel;
    }
}

// Takes the last mark at or below the unit and adds the plain distance from there. In the example
// above unit 80 comes out at 75 + 120 - 60 = 135.
int StretchedAxis::At(int unit) const {
    auto after = std::upper_bound(marks_.begin(), marks_.end(), unit);
    if (after == marks_.begin())
        return Plain(unit);
    const size_t mark = static_cast<size_t>(after - marks_.begin()) - 1;
    if (mark >= placed_.size())
        return Plain(unit);
    return placed_[mark] + Plain(unit) - Plain(marks_[mark]);
}

namespace {

bool IsList(DebugBarControlKind kind) {
    return kind == DebugBarControlKind::DropList || kind == DebugBarControlKind::Combo;
}

int HeightUnits(const DebugBarControl& row) {
    return IsList(row.kind) ? std::min(row.height, ClosedListHeight) : row.height;
}

} // namespace

DebugBarPlaces PlaceDebugBarControls(const std::vector<DebugBarControl>& rows, const std::vector<DebugBarPixels>& needs,
                                     const std::vector<DebugBarSpanNeed>& spans, DebugBarUnits units) {
    std::map<uint32_t, StretchedAxis> across;
    StretchedAxis down(units.y, 8);
    for (size_t i = 0; i < rows.size(); ++i) {
        const DebugBarControl& row = rows[i];
        StretchedAxis& axis = across.try_emplace(row.templateId, units.x, 4).first->second;
        // `needs` may be shorter than `rows`; a row without an entry asks for nothing beyond its
        // units.
        const DebugBarPixels need = i < needs.size() ? needs[i] : DebugBarPixels{};
        axis.Need(row.x, row.x + row.width, need.width);
        down.Need(row.y, row.y + HeightUnits(row), need.height);
    }
    for (const DebugBarSpanNeed& span : spans)
        across.try_emplace(span.templateId, units.x, 4).first->second.Need(span.begin, span.end, span.pixels);
    for (auto& [id, axis] : across) {
        axis.Need(0, DebugBarTemplate::Width, 0);
        axis.Solve();
    }
    down.Need(0, DebugBarTemplate::Height, 0);
    down.Solve();

    DebugBarPlaces places;
    for (const DebugBarControl& row : rows) {
        const StretchedAxis& axis = across.at(row.templateId);
        const int x = axis.At(row.x), y = down.At(row.y);
        // The size is the difference of two stretched edges, so a box around a widened control
        // grows with it although it asked for nothing itself.
        places.controls.push_back({x, y, axis.At(row.x + row.width) - x, down.At(row.y + HeightUnits(row)) - y});
    }
    // The pages differ in width after stretching, so the area takes the widest one.
    for (const auto& [id, axis] : across)
        places.area.width = std::max(places.area.width, axis.At(DebugBarTemplate::Width));
    places.area.height = down.At(DebugBarTemplate::Height);
    return places;
}

} // namespace qor
