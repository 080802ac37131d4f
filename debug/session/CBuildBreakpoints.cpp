// The Kyv breakpoints against the debug information: after a build only breakpoints on lines
// with code stay (the others are listed in one warning box), they follow their lines into the
// new listing, and the debug bar's breakpoint commands are enabled where they can act.
#include "debug/info/CBuild.h"
#include "debug/info/CStep.h"
#include "debug/target/BreakpointMarkers.h"
#include "debug/target/ITargetAccess.h"
#include "debug/views/SourceViewIf.h"
#include "platform/DocumentsIf.h"
#include "platform/Prompt.h"

namespace qor {

void CBuild::ValidateBreakpoints() {
    if (services_.breakpoints == nullptr)
        return;
    TargetBreakpointList& breakpoints = *services_.breakpoints;
    breakpoints.Unmark(std::nullopt);
    int removed = 0;
    std::string report;
    SourceLocationList locations;
    for (TargetBreakpoint& breakpoint : breakpoints.Items()) {
        if (ResolveSourceLine(locations, breakpoint.sourceFile, breakpoint.sourceLine, false)) {
            breakpoint.keep = true;
            breakpoint.address = static_cast<int32_t>(locations[0].address);
            continue;
        }
        ++removed;
        report += breakpoint.sourceFile + "(" + std::to_string(breakpoint.sourceLine) + ")\r\n";
        if (services_.documents != nullptr)
            UpdateSourceMarker(breakpoint.sourceLine).Walk(*services_.documents);
    }
    // Target access plants and finds breakpoints in address order, which the new addresses
    // may have changed.
    breakpoints.Items().sort(
        [](const TargetBreakpoint& a, const TargetBreakpoint& b) { return a.address < b.address; });
    if (removed > 0) {
        breakpoints.DeleteUnmarked(std::nullopt);
        prompt_.MessageBox("Warning: " + std::to_string(removed) +
                               " Breakpoint(s) on non executable line removed:\r\n" + report,
                           ApplicationTitle, PromptButtons::Ok, PromptIcon::Warning);
    }
    if (services_.documents != nullptr)
        RestoreBreakpointMarkers(breakpoints, *services_.documents);
}

void CBuild::RelocateBreakpoints() {
    if (services_.breakpoints == nullptr || services_.listing == nullptr)
        return;
    for (TargetBreakpoint& breakpoint : services_.breakpoints->Items()) {
        int32_t listingLine = -1;
        if (services_.listing->ListingLineOfSourceLine(listingLine, breakpoint.sourceFile, breakpoint.sourceLine) ==
            ListingLookup::Found)
            breakpoint.listingLine = listingLine;
    }
}

bool CBuild::OnUpdateToggleKyvBreakpoint() {
    ActiveSourceView view;
    if (services_.views == nullptr || !services_.views->GetActiveSourceView(view))
        return false;
    SourceLocationList locations;
    return ResolveSourceLine(locations, view.path, view.caretLine, view.listing);
}

bool CBuild::OnUpdateRemoveAllKyvBreakpoints() const {
    return services_.breakpoints != nullptr && !services_.breakpoints->Items().empty();
}

void CBuild::OnRemoveAllKyvBreakpoints() {
    // Target access repairs the code it planted traps in; without a session there is none.
    if (services_.target != nullptr)
        services_.target->ClearBreakpoints(true);
    else if (services_.breakpoints != nullptr)
        services_.breakpoints->Clear();
    if (services_.documents != nullptr)
        QorDocViewClearBreak().Walk(*services_.documents);
    if (services_.views != nullptr)
        services_.views->FocusActiveView();
}

} // namespace qor
