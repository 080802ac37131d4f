// The Kyv breakpoints follow their editor markers: outside a debug session the user edits the
// sources, and a breakpoint marker (added with the breakpoint's address as its key) moves with
// its statement. When a document is saved, each breakpoint of it takes the marker's line; a
// breakpoint whose marker went with deleted lines is dropped.
#pragma once
#include <optional>
#include <string>

namespace qor {

class DocumentsIf;
class TargetBreakpointList;

// For the open source documents (listings aside), or only `path` when given. The number of
// breakpoints dropped.
int SyncBreakpointsFromMarkers(TargetBreakpointList& breakpoints, DocumentsIf& documents,
                               const std::optional<std::string>& path = std::nullopt);

} // namespace qor
