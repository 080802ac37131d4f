// The Wyx breakpoint marker over the open documents.
#include "debug/wyx/WyxBreakpointMarkers.h"

#include "debug/wyx/WyxProgram.h"
#include "platform/DocumentsIf.h"

namespace qor::wyx {

void EnumDocDoWyxBreakpoint::Walk(DocumentsIf& documents) const {
    // The shell decides which open document is the breakpoint's file, however it is spelt.
    const std::string source =
        breakpoint_.files.Empty() ? std::string() : documents.FindDocument(breakpoint_.files.First());
    for (const OpenDocumentInfo& document : documents.OpenDocuments()) {
        if (document.IsListing())
            VisitView(documents, document.path, breakpoint_.listingLine);
        else if (!source.empty() && document.path == source)
            VisitView(documents, document.path, breakpoint_.sourceLine);
    }
}

void EnumDocDoWyxBreakpoint::VisitView(DocumentsIf& documents, const std::string& path, int line) const {
    // A line the breakpoint does not know (unknown or none) has no marker to put or take.
    if (line < 0)
        return;
    if (add_)
        documents.AddMarker(path, line, breakpoint_.address, WyxBreakpointMarker);
    else
        documents.DeleteMarker(path, line, WyxBreakpointMarker);
}

} // namespace qor::wyx
