// What the shell asks of the build and link subsystem: building, the debug session switch, the
// build report and the build pane's lists. A shell adapter implements it over the build's own
// API, so that the build never includes the shell; the shell's tests use FakeBuildService
// (tests/shell/support/).
#pragma once
#include "debug/info/CStep.h"

#include <string>

namespace qor {

class BuildServiceIf {
public:
    virtual ~BuildServiceIf() = default;
    // Builds the current configuration of the open project (everything when `rebuild`); true
    // when it ends without errors.
    virtual bool BuildProject(bool rebuild) = 0;
    // Builds one file of the project (Compile Current File).
    virtual void BuildSingleFile(const std::string& path) = 0;
    virtual void AppendBuildLine(const std::string& text) = 0;
    // Empties the build output and zeroes its error and warning counts.
    virtual void ClearBuildLog() = 0;
    virtual bool DebugSessionActive() const = 0;
    // Without a session: checks that the build is current (asking to build when not) and starts
    // one; with a session: stops it.
    virtual void StartTarget(int flag) = 0;
    virtual void ShowBuildReport() = 0;
    // Find in Files of the build pane (acts only while a project is open).
    virtual void FindInFiles() = 0;
    // Next (false) or previous (true) entry of the build pane's current list.
    virtual void GoToNextListEntry(bool previous) = 0;

    // The look-ups of Toggle Source/Listing in the open project. Lines are 0-based.
    // The line of the linked listing that holds the code of a source line (or of the next line
    // with code).
    virtual ListingLookup LinkedListingLineOf(const std::string& file, int line, int& listingLine) = 0;
    // The source of a line of the linked listing, or of the nearest one that has a source; empty
    // when none has.
    virtual std::string SourceNearLinkedListingLine(int listingLine, int& sourceLine) = 0;
    // The line of an assembler source in its own listing (".lis"), and that listing; -1 when the
    // last assembly of the source did not record the line.
    virtual int FindListingLine(const std::string& file, int line, std::string& listingPath) = 0;
    // The source file and line of a line of an assembler listing (".lis"); empty when none.
    virtual std::string FindSourceLine(const std::string& listingPath, int listingLine, int& sourceLine) = 0;
    // The project's last build of the file left assembled modules.
    virtual bool IsFileAssembled(const std::string& file) = 0;
    virtual bool LastBuildFailed() const = 0;
};

} // namespace qor
