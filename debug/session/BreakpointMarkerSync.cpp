/*
 * Moves breakpoints to the lines where their editor markers now stand and deletes those whose
 * marker is gone. The keep flag carries the verdict from the document loop to the final deletion.
 */
#include "debug/session/BreakpointMarkerSync.h"

#include "debug/target/BreakpointMarkers.h"
#include "platform/DocumentsIf.h"

namespace qor {

int SyncBreakpointsFromMarkers(TargetBreakpointList& breakpoints, DocumentsIf& documents,
                               const std::optional<std::string>& path) {
    if (breakpoints.Count(std::nullopt) == 0)
        return 0;
    // Start from keep: breakpoints whose source is not open or not selected are never examined
    // below and must survive.
    for (TargetBreakpoint& breakpoint : breakpoints.Items())
        breakpoint.keep = true;
    for (const OpenDocumentInfo& document : documents.OpenDocuments()) {
        if (document.IsListing() || (path && documents.FindDocument(*path) != document.path))
            continue;
        for (TargetBreakpoint& breakpoint : breakpoints.Items()) {
            if (breakpoint.sourceFile.empty() || documents.FindDocument(breakpoint.sourceFile) != document.path)
                continue;
            const int line = documents.FindMarkerLine(document.path, breakpoint.address, KyvBreakpointMarker);
            breakpoint.keep = line >= 0;
            if (line >= 0)
                breakpoint.sourceLine = line;
        }
    }
    return breakpoints.DeleteUnmarked(std::nullopt);
}

} // namespace qor
