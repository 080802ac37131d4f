// Doubles of the build steps that live above the build: a C compile step that writes a scripted
// compiler output (or none), an optimiser that passes the text through with scripted sizes, and
// a build pane that records what the driver asked of it. Every call is recorded in order.
#pragma once
#include "buildsys/BuildDriverSteps.h"
#include "buildsys/BuildHost.h"
#include "tests/support/TestFiles.h"

#include <map>
#include <new>
#include <string>
#include <vector>

namespace qor::test {

struct ScriptedCompileStep : CCompileStepIf {
    // The compiler's text for a source; a source without an entry gets none, which ends the
    // build as a missing compiler output does.
    std::map<std::string, std::string> outputs;
    std::string projectFolder;
    bool toolsRun = true;
    std::vector<std::string> calls;

    bool CompileCFile(const std::string& sourcePath, BuildLog& log, bool& failed,
                      std::vector<std::string>* assemblerText) override {
        calls.push_back(sourcePath);
        if (!toolsRun)
            return false;
        if (!assemblerText)
            return true;
        const auto found = outputs.find(sourcePath);
        if (found == outputs.end()) {
            log.AppendBuildLine("!E " + CompilerOutputName(projectFolder, sourcePath) +
                                ": Cannot find compiler generated source");
            failed = true;
            return false;
        }
        assemblerText->clear();
        std::string line;
        for (const char c : found->second) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                assemblerText->push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty())
            assemblerText->push_back(line);
        return true;
    }
};

struct PassThroughOptimiser : FileOptimiserIf {
    std::vector<std::string>& calls;
    int64_t originalSize;
    int64_t newSize;

    PassThroughOptimiser(std::vector<std::string>& calls, int64_t originalSize, int64_t newSize)
        : calls(calls), originalSize(originalSize), newSize(newSize) {}
    void LoadAndAnalyse(const std::string& sourcePath, const std::string& compilerOutputPath,
                        const std::vector<std::string>&) override {
        calls.push_back("analyse " + sourcePath + " " + compilerOutputPath);
    }
    void OptimizeAndWrite(std::vector<std::string>& lines, std::vector<std::string>& output) override {
        calls.push_back("write");
        output = lines;
    }
    int64_t OriginalSize() const override { return originalSize; }
    int64_t NewSize() const override { return newSize; }
    void FreeFunctions() override { calls.push_back("free functions"); }
};

struct RecordingProjectOptimiser : ProjectOptimiserIf {
    std::vector<std::string> calls;
    int64_t originalSize = 0;
    int64_t newSize = 0;
    bool emulateLxs = false;
    // An object whose load reports an optimiser error.
    std::string failingObject;
    // The libraries are too large for memory.
    bool outOfMemory = false;
    bool* errorFlag = nullptr;

    void PrepareBuild(BuildLog&, bool& flag) override {
        calls.push_back("prepare");
        errorFlag = &flag;
    }
    void ParseLibraries() override {
        calls.push_back("libraries");
        if (outOfMemory)
            throw std::bad_alloc();
    }
    void LoadProjectObject(const std::string& objectPath) override {
        calls.push_back("object " + objectPath);
        if (objectPath == failingObject)
            *errorFlag = true;
    }
    void SelectLibraryModules() override { calls.push_back("select"); }
    void FreeModules() override { calls.push_back("free modules"); }
    std::unique_ptr<FileOptimiserIf> NewFileOptimiser() override {
        return std::make_unique<PassThroughOptimiser>(calls, originalSize, newSize);
    }
    bool EmulateLxs() const override { return emulateLxs; }
};

struct RecordingBuildPane : BuildDriverPaneIf {
    std::vector<std::string> calls;
    void UpdateBuildMessages(bool selectLast) override { calls.push_back(selectLast ? "update last" : "update"); }
    void ResetMessagePosition() override { calls.push_back("reset position"); }
    void DiscardDebugInfo() override { calls.push_back("discard debug"); }
    void LoadDebugFile() override { calls.push_back("load debug"); }
};

} // namespace qor::test
