// Margin marker 15 of a Wyx breakpoint through the open documents: at its source line in the
// document of its file, and at its listing line in every open listing. Marker 13 belongs to the
// Kyv breakpoints (debug/target/BreakpointMarkers.h).
#pragma once
#include <string>

namespace qor {
class DocumentsIf;
}

namespace qor::wyx {

struct WyxBreakpoint;

inline constexpr int WyxBreakpointMarker = 15;

class EnumDocDoWyxBreakpoint {
public:
    EnumDocDoWyxBreakpoint(bool add, const WyxBreakpoint& breakpoint) : add_(add), breakpoint_(breakpoint) {}
    void Walk(DocumentsIf& documents) const;

private:
    void VisitView(DocumentsIf& documents, const std::string& path, int line) const;

    bool add_;
    const WyxBreakpoint& breakpoint_;
};

} // namespace qor::wyx
