// Scripted stand-in for the build subsystem in the shell's tests: records each call as a line
// in `calls` and answers from its public fields.
#pragma once
#include "shell/services/BuildServiceIf.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qor {

// Plays the build subsystem from tables and flags that a test fills, so commands can be followed
// without a real build. BuildProject runs `onBuild` before it answers, which lets the tables
// change in the middle of a command, and the listing look-ups then read the new entries. The
// linked-listing look-ups are logged in `calls`, whereas the assembler look-ups and the plain
// state queries are not. Build output goes to `buildLines`, which ClearBuildLog empties.
class FakeBuildService : public BuildServiceIf {
public:
    std::vector<std::string> calls;
    std::vector<std::string> buildLines;
    bool buildSucceeds = true;
    bool sessionActive = false;
    // The look-ups of Toggle Source/Listing, keyed by file (or listing) and 0-based line; what
    // is not in a table is not found.
    struct Place {
        std::string file;
        int line = -1;
    };
    std::map<std::pair<std::string, int>, int> linkedListingLines;
    // The answer for a file and line missing from `linkedListingLines`, so a test can choose which
    // kind of miss the caller has to handle.
    ListingLookup linkedListingMiss = ListingLookup::None;
    std::map<int, Place> linkedListingSources;
    std::map<std::pair<std::string, int>, Place> assemblerListingLines;   // source line -> listing place
    // Independent of the table above: an entry for one direction does not create the reverse, so a
    // round trip needs both filled.
    std::map<std::pair<std::string, int>, Place> assemblerListingSources; // listing place -> source
    std::vector<std::string> assembledFiles;
    bool lastBuildFailed = false;
    // Called by each BuildProject: a test fills the tables there, as a build would.
    std::function<void()> onBuild;

    bool BuildProject(bool rebuild) override {
        calls.push_back(rebuild ? "BuildProject rebuild" : "BuildProject");
        // An empty std::function throws when called, hence the check. The hook runs after the call
        // is logged and before the result is read, so it may also change `buildSucceeds`.
        if (onBuild)
            onBuild();
        return buildSucceeds;
    }
    void BuildSingleFile(const std::string& path) override { calls.push_back("BuildSingleFile " + path); }
    void AppendBuildLine(const std::string& text) override { buildLines.push_back(text); }
    void ClearBuildLog() override {
        calls.push_back("ClearBuildLog");
        buildLines.clear();
    }
    bool DebugSessionActive() const override { return sessionActive; }
    void StartTarget(int flag) override {
        calls.push_back("StartTarget " + std::to_string(flag));
        // Each call flips the session whatever the flag is: from inactive, one call starts it and
        // a second ends it.
        sessionActive = !sessionActive;
    }
    void ShowBuildReport() override { calls.push_back("ShowBuildReport"); }
    void FindInFiles() override { calls.push_back("FindInFiles"); }
    void GoToNextListEntry(bool previous) override {
        calls.push_back(previous ? "GoToPreviousListEntry" : "GoToNextListEntry");
    }

    ListingLookup LinkedListingLineOf(const std::string& file, int line, int& listingLine) override {
        calls.push_back("LinkedListingLineOf " + file + ":" + std::to_string(line));
        auto it = linkedListingLines.find({file, line});
        // A miss overwrites the caller's line with -1, unlike the three look-ups below, which
        // leave their output argument untouched when they find nothing.
        listingLine = it == linkedListingLines.end() ? -1 : it->second;
        return it == linkedListingLines.end() ? linkedListingMiss : ListingLookup::Found;
    }
    std::string SourceNearLinkedListingLine(int listingLine, int& sourceLine) override {
        calls.push_back("SourceNearLinkedListingLine " + std::to_string(listingLine));
        // Matches the exact line only, with no search nearby: with an entry for 12, asking for 13
        // returns an empty path.
        auto it = linkedListingSources.find(listingLine);
        if (it == linkedListingSources.end())
            return {};
        sourceLine = it->second.line;
        return it->second.file;
    }
    int FindListingLine(const std::string& file, int line, std::string& listingPath) override {
        auto it = assemblerListingLines.find({file, line});
        if (it == assemblerListingLines.end())
            return -1;
        listingPath = it->second.file;
        // The place's line is returned as stored, so an entry left at its default of -1 looks like
        // a miss to the caller, although `listingPath` has been set.
        return it->second.line;
    }
    std::string FindSourceLine(const std::string& listingPath, int listingLine, int& sourceLine) override {
        auto it = assemblerListingSources.find({listingPath, listingLine});
        if (it == assemblerListingSources.end())
            return {};
        sourceLine = it->second.line;
        return it->second.file;
    }
    bool IsFileAssembled(const std::string& file) override {
        return std::find(assembledFiles.begin(), assembledFiles.end(), file) != assembledFiles.end();
    }
    bool LastBuildFailed() const override { return lastBuildFailed; }
};

} // namespace qor
