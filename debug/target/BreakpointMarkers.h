// The editor's margin marker of the Kyv breakpoints, as the breakpoint commands keep it in step
// with the breakpoint list through the open documents: removed at one line of every source
// document, removed everywhere, and put back for the breakpoints that remain.
#pragma once
#include "debug/target/TargetBreakpointList.h"

#include <cstdint>

namespace qor {

class DocumentsIf;

inline constexpr int KyvBreakpointMarker = 13;

// Deletes the breakpoint marker at the line of every open document that is not a listing.
class UpdateSourceMarker {
public:
    explicit UpdateSourceMarker(int32_t line) : line_(line) {}
    void Walk(DocumentsIf& documents) const;

private:
    int32_t line_;
};

// Deletes the breakpoint marker on all lines of every open document.
class QorDocViewClearBreak {
public:
    void Walk(DocumentsIf& documents) const;
};

// For every breakpoint whose source file is open: the marker, keyed by the breakpoint's address,
// at its source line there and at its listing line in every open listing.
void RestoreBreakpointMarkers(const TargetBreakpointList& breakpoints, DocumentsIf& documents);

} // namespace qor
