// Doubles of the listing queries' tests: source lines and their code from a table, a chooser
// that answers as told, and a main frame that records what the assembler project asks of it.
#pragma once
#include "debug/info/SourceLineLookupIf.h"
#include "debug/listing/AssemblerProject.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qor::test {

// Answers the listing code from data a test sets up, without a debug file, a dialog or a main
// frame. The lookup reads two tables that are independent of each other, so a test that needs both
// directions fills both. The chooser returns a preset answer and counts how often it was asked.
// The host records its commands in `calls`, and some of them also change the state its queries
// report, so the code under test sees the effect of what it asked for.
class TableSourceLookup : public SourceLineLookupIf {
public:
    struct Source {
        std::string file;
        int32_t line = 0;
    };

    // (file, source line) -> its code locations.
    std::map<std::pair<std::string, int32_t>, std::vector<CodeLocation>> code;
    // (module name, address) -> its source; the Kyv program's module name is empty.
    std::map<std::pair<std::string, int32_t>, Source> sources;

    // Appends the locations in table order and does not clear the list first; an unknown line adds
    // nothing.
    void ResolveSourceLine(const std::string& file, int32_t line, SourceLocationList& locations) override {
        auto found = code.find({file, line});
        if (found == code.end())
            return;
        for (const CodeLocation& location : found->second)
            locations.Append(location.address, location.isWyx, location.moduleName, location.scopes);
    }
    // The key is module name, then address, so the same address in two modules can have different
    // sources. On a miss the result is empty and `sourceLine` keeps the caller's value; the bool
    // is ignored.
    std::string SourceFileOfAddress(int32_t address, int32_t& sourceLine, bool,
                                    const std::string& moduleName) override {
        auto found = sources.find({moduleName, address});
        if (found == sources.end())
            return {};
        sourceLine = found->second.line;
        return found->second.file;
    }
};

class ScriptedChooser : public LocationChooserIf {
public:
    bool accept = true;
    size_t choice = 0;
    int shown = 0;

    // `chosen` is written even when the answer is a refusal, and `choice` is not checked against
    // the list, so the test must keep it in range.
    bool ChooseLocation(const SourceLocationList&, size_t& chosen) override {
        ++shown;
        chosen = choice;
        return accept;
    }
};

class RecordingAssemblerProjectHost : public AssemblerProjectHostIf {
public:
    bool projectLoaded = false;
    bool sessionRunning = false;
    std::vector<std::string> browseDocuments;
    std::vector<std::string> calls;

    bool ProjectLoaded() const override { return projectLoaded; }
    // Clearing the flag makes ProjectLoaded answer false from here on, as after a real close.
    void CloseProject() override {
        calls.push_back("CloseProject");
        projectLoaded = false;
    }
    void LoadBrowseInfo(const std::string& dapPath) override { calls.push_back("LoadBrowseInfo " + dapPath); }
    void SaveBrowseInfo(const std::string& dapPath) override { calls.push_back("SaveBrowseInfo " + dapPath); }
    std::vector<std::string> BrowseDocuments() const override { return browseDocuments; }
    // Empties the documents as well, so a caller that still needs them must call BrowseDocuments
    // before this.
    void ClearBrowseLists() override {
        calls.push_back("ClearBrowseLists");
        browseDocuments.clear();
    }
    bool DebugSessionRunning() const override { return sessionRunning; }
    void StopDebugSession() override {
        calls.push_back("StopDebugSession");
        sessionRunning = false;
    }
    void ShowWatchPane(bool shown) override { calls.push_back(shown ? "ShowWatchPane" : "HideWatchPane"); }
    void ForgetLocatedView() override { calls.push_back("ForgetLocatedView"); }
    void ResetProjectTitle() override { calls.push_back("ResetProjectTitle"); }
};

} // namespace qor::test
