/*
 * Converts breakpoints between project records and the target's list, dropping unusable numbers on
 * the way in and listing-only entries on the way out.
 */
#include "debug/target/ProjectBreakpoints.h"

#include "common/UnknownValue.h"

namespace qor {
namespace {

// Zero passes through unchanged; only negative values and UnknownValue's bit pattern become None.
int32_t OrNone(int32_t value) {
    return value < 0 || static_cast<uint32_t>(value) == UnknownValue ? TargetBreakpoint::None : value;
}

} // namespace

void AddProjectBreakpoints(const std::vector<KyvBreakpoint>& records, TargetBreakpointList& breakpoints) {
    for (const KyvBreakpoint& record : records)
        breakpoints.AddSource(OrNone(record.address), record.file, OrNone(record.line));
}

std::vector<KyvBreakpoint> ProjectBreakpoints(const TargetBreakpointList& breakpoints) {
    std::vector<KyvBreakpoint> records;
    for (const TargetBreakpoint& b : breakpoints.Items()) {
        if (b.sourceFile.empty())
            continue;
        // Filled by position, so this depends on the record's field order.
        records.push_back({b.sourceFile, b.sourceLine, b.address});
    }
    return records;
}

} // namespace qor
