// Toggle Source/Listing: from a line of a C or assembler source to the matching line of the
// listing the build made, and from a listing line back to the source line that made it. With a
// project the listing is the linked listing of the application (or the assembler listing of the
// source); with a stand-alone assembler program it is that program's own listing, found through
// its symbol directory. When nothing was built yet, the command offers to build and tries again.
#pragma once
#include "platform/CommandRouter.h"
#include "shell/documents/SourceViewContext.h"
#include "shell/services/BuildServiceIf.h"
#include "shell/services/MainFrameServices.h"

#include <functional>
#include <string>

namespace qor {

class PromptIf;
class ProgramSymbolDirectory;

namespace cmd {
inline constexpr CommandId ToggleSourceListing = 32837;
} // namespace cmd

inline constexpr const char* CDisassemblyNotAvailableText = "C disassembly not available if errors in build";
inline constexpr const char* NoMatchingListingLineText = "No matching listing line found";
inline constexpr const char* BrowseInfoNotAvailableText = "Browse info not available. Build?";

// A document path and a 0-based line; no path when nothing is recorded.
struct LocatedPlace {
    std::string path;
    int line = -1;
};

struct SourceListingParts {
    SourceViewContext& views;
    FrameProjectIf& project;
    BuildServiceIf& build;
    PromptIf& prompt;
    // The source view of the active tab, or null.
    std::function<CQorView*()> activeView;
    // The application's opening of a file (an open document is activated); true when it shows.
    std::function<bool(const std::string& path)> openDocument;
    // The symbol directory of the stand-alone assembler program; null while none was assembled.
    std::function<const ProgramSymbolDirectory*()> programDirectory;
    // The line a build message or find result was last shown on.
    std::function<LocatedPlace()> located;
};

// `line` overrides the line shown in the target (0-based); -1 shows the line found.
void ToggleSourceListing(const SourceListingParts& parts, int line);

} // namespace qor
