// Margin markers of the Kyv breakpoints over the open documents.
#include "debug/target/BreakpointMarkers.h"

#include "platform/DocumentsIf.h"

namespace qor {

void UpdateSourceMarker::Walk(DocumentsIf& documents) const {
    for (const OpenDocumentInfo& document : documents.OpenDocuments()) {
        // A listing numbers its lines differently from the source, so line_ would mean some other
        // line there.
        if (!document.IsListing())
            documents.DeleteMarker(document.path, line_, KyvBreakpointMarker);
    }
}

void QorDocViewClearBreak::Walk(DocumentsIf& documents) const {
    // Line -1 stands for all lines, and listings are included here.
    for (const OpenDocumentInfo& document : documents.OpenDocuments())
        documents.DeleteMarker(document.path, -1, KyvBreakpointMarker);
}

// Only adds markers, so those of breakpoints that left the list have to be deleted beforehand.
void RestoreBreakpointMarkers(const TargetBreakpointList& breakpoints, DocumentsIf& documents) {
    const std::vector<OpenDocumentInfo> open = documents.OpenDocuments();
    for (const TargetBreakpoint& breakpoint : breakpoints.Items()) {
        if (breakpoint.sourceFile.empty())
            continue;
        // The path is empty when the source is not open, and the breakpoint then gets no marker in
        // the listings either.
        const std::string path = documents.FindDocument(breakpoint.sourceFile);
        if (path.empty())
            continue;
        if (breakpoint.sourceLine >= 0)
            documents.AddMarker(path, breakpoint.sourceLine, breakpoint.address, KyvBreakpointMarker);
        // Independent of the source line: a breakpoint without one can still be marked in the
        // listings.
        if (breakpoint.listingLine < 0)
            continue;
        for (const OpenDocumentInfo& document : open) {
            if (document.IsListing())
                documents.AddMarker(document.path, breakpoint.listingLine, breakpoint.address, KyvBreakpointMarker);
        }
    }
}

} // namespace qor
