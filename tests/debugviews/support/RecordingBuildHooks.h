// The build's line tables as the debugger views' tests need them: the code locations of a
// line, the line-table key of an address and the source of a key from tables a test fills;
// the Wyx load and the refresh recorded as lines ("RefreshDebugViews 1").
#pragma once
#include "debugviews/BuildHooksIf.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qor::test {

class RecordingBuildHooks : public BuildHooksIf {
public:
    struct Source {
        std::string file;
        int32_t line = 0;
    };

    // (file, line, listing) -> the line's code locations.
    std::map<std::tuple<std::string, int32_t, bool>, std::vector<CodeLocation>> code;
    // (module name, address) -> line-table key; the Kyv program's module name is empty.
    std::map<std::pair<std::string, int32_t>, int32_t> keys;
    // line-table key -> its source.
    std::map<int32_t, Source> sources;
    bool loadWyxProgramAnswer = true;
    std::vector<std::string> calls;

    void ResolveSourceLine(const std::string& file, int32_t line, bool isListing,
                           SourceLocationList& locations) override {
        calls.push_back("ResolveSourceLine " + file + " " + std::to_string(line) +
                        (isListing ? " listing" : " source"));
        auto found = code.find({file, line, isListing});
        if (found == code.end())
            return;
        for (const CodeLocation& location : found->second)
            locations.Append(location.address, location.isWyx, location.moduleName, location.scopes);
    }
    int32_t LineIndexToAddress(int32_t address, const std::string& moduleName) override {
        auto found = keys.find({moduleName, address});
        return found == keys.end() ? -1 : found->second;
    }
    std::string SourceOfAddress(int32_t key, int32_t& line) override {
        auto found = sources.find(key);
        if (found == sources.end())
            return {};
        line = found->second.line;
        return found->second.file;
    }
    bool LoadWyxProgram() override {
        calls.push_back("LoadWyxProgram");
        return loadWyxProgramAnswer;
    }
    void RefreshDebugViews(bool rebuildCallStack) override {
        calls.push_back(rebuildCallStack ? "RefreshDebugViews 1" : "RefreshDebugViews 0");
    }
};

} // namespace qor::test
