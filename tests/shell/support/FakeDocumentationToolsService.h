// Scripted stand-in for the documentation and tools subsystem in the shell's tests.
#pragma once
#include "shell/services/DocumentationToolsServiceIf.h"

#include <string>
#include <vector>

namespace qor {

class FakeDocumentationToolsService : public DocumentationToolsServiceIf {
public:
    std::vector<std::string> calls;
    // Whether each dialog asks for its result to be inserted.
    bool insertResult = false;

    bool RunFloatHelper() override {
        calls.push_back("FloatHelper");
        return insertResult;
    }
    bool RunTableHelper(const std::string& projectFolder, TableHelperType type) override {
        calls.push_back("TableHelper " + projectFolder + " " + std::to_string(static_cast<int>(type)));
        return insertResult;
    }
    bool RunImageImporter(bool cSource, IEditorControl* editor) override {
        calls.push_back(std::string(cSource ? "ImageImporter C" : "ImageImporter") + (editor ? " with view" : ""));
        return insertResult;
    }
};

} // namespace qor
