// The IDE side of the build list for the tests: records every request as a line of text.
#pragma once
#include "buildsys/BuildListActions.h"

#include <string>
#include <vector>

namespace qor::test {

struct BuildListHostDouble : BuildListHostIf {
    std::string projectFolder = "/p/";
    std::vector<std::string> documents; // paths of the open documents
    std::vector<std::string> calls;
    bool opens = true;

    std::string ProjectFolder() const override { return projectFolder; }
    void FocusBuildTab() override { calls.push_back("focus build tab"); }
    bool OpenDocumentFile(const std::string& path) override {
        calls.push_back("open " + path);
        return opens;
    }
    void ShowLocatedLine(int zeroBasedLine) override { calls.push_back("show line " + std::to_string(zeroBasedLine)); }
    void ForEachDocument(const std::function<void(const std::string& path)>& visit) override {
        for (const std::string& path : documents)
            visit(path);
    }
    void ResetAnnotations(const std::string& path) override { calls.push_back("reset " + path); }
    void AddAnnotation(const std::string& path, const std::string& text, char kind, int32_t line) override {
        calls.push_back("annotate " + path + " " + std::to_string(line) + " " + kind + " " + text);
    }
};

} // namespace qor::test
