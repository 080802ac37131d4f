// The ROM regions of the map and their comparison with the application image.
#include "debug/target/FirmwareVerification.h"

#include "buildsys/MapFileReader.h"
#include "buildsys/ProgramImage.h"
#include "common/Numbers.h"
#include "debug/target/ITargetAccess.h"

#include <algorithm>

namespace qor {

std::string RomRegion::Name() const {
    // Instance 0 goes by the plain area name, and later ones add their number, as in "CODE2" for
    // instance 2 of an area "CODE".
    return instance > 0 ? areaName + std::to_string(instance) : areaName;
}

// Rebuilds the list from the map's code areas. Rows and Verify both go through it in this order,
// so a row number in the view is an index into regions_ and holds only until the next Fill.
void FirmwareVerification::Fill(const MapFileReader& map) {
    regions_.clear();
    for (const MapAreaKind& kind : MapAreaKinds()) {
        if (kind.memoryClass != MapMemoryClass::Code)
            continue;
        const size_t instances = std::min(map.InstanceCount(kind.area), MapAreaInstanceCount);
        for (size_t i = 0; i < instances; ++i) {
            const MapRange& range = map.Instance(kind.area, i).range;
            // Checked before the casts below, where a negative size would turn into a huge
            // unsigned one.
            if (range.size <= 0)
                continue;
            regions_.push_back({kind.areaName, static_cast<int>(i), static_cast<uint32_t>(range.start),
                                static_cast<uint32_t>(range.size)});
        }
    }
    // Stable, so regions with the same start keep the order in which the map gave them.
    std::stable_sort(regions_.begin(), regions_.end(),
                     [](const RomRegion& a, const RomRegion& b) { return a.start < b.start; });
}

std::vector<RomRegionRow> FirmwareVerification::Rows() const {
    std::vector<RomRegionRow> rows;
    // The end shown is the first address after the region: start 0x1000 with size 0x200 ends at
    // 0x1200.
    for (const RomRegion& region : regions_)
        rows.push_back({region.Name(), HexString5(region.start), HexString5(region.start + region.size),
                        HexString4(region.size), "-"});
    return rows;
}

// Compares in pieces of at most PieceWords words, so the buffers stay small however large a region
// is and progress can be shown after each piece. An error does not stop the run; the remaining
// pieces and regions are still checked.
bool FirmwareVerification::Verify(ITargetAccess& target, const ProgramImage& image, FirmwareVerifyViewIf& view) const {
    // Resets all rows first, so no result of an earlier run stands beside the new ones.
    for (size_t row = 0; row < regions_.size(); ++row)
        view.SetProgress(row, "0%");
    view.ClearLog();
    bool allMatch = true;
    std::vector<uint16_t> read(PieceWords);
    std::vector<uint16_t> expected(PieceWords);
    for (size_t row = 0; row < regions_.size(); ++row) {
        const RomRegion& region = regions_[row];
        const std::string name = region.Name();
        uint32_t errors = 0;
        uint32_t done = 0;
        while (done < region.size) {
            const uint32_t address = region.start + done;
            const uint32_t n = std::min(region.size - done, PieceWords);
            for (uint32_t i = 0; i < n; ++i)
                expected[i] = image.WordAt(address + i);
            // A failed read counts as one error for the whole piece, whose words are then not
            // compared.
            if (!target.ReadMemoryBlock(address, static_cast<int>(n), read.data())) {
                view.AddLogLine(HexString5(address) + " [" + name + "]: read failed");
                ++errors;
            } else if (!std::equal(read.begin(), read.begin() + n, expected.begin())) {
                // Reached only when the piece differs somewhere, to log each wrong word. Just n
                // words count, since a shorter last piece leaves older words behind it in the
                // buffers.
                for (uint32_t i = 0; i < n; ++i) {
                    if (read[i] == expected[i])
                        continue;
                    view.AddLogLine(HexString5(address + i) + " [" + name + "]: Read " + HexString4(read[i]) +
                                    " expected " + HexString4(expected[i]));
                    ++errors;
                }
            }
            done += n;
            // Widened to 64 bits because done * 100 passes 32 bits from 42,949,673 words on. The
            // division rounds down: 768 of 4096 words shows 18%.
            view.SetProgress(row, std::to_string(uint64_t{done} * 100 / region.size) + "%");
        }
        const std::string result = errors == 0 ? "OK" : std::to_string(errors) + " Error(s)";
        view.AddLogLine(name + ": " + result);
        // The final result takes the place of the percentage in the region's row.
        view.SetProgress(row, result);
        allMatch = allMatch && errors == 0;
    }
    return allMatch;
}

} // namespace qor
