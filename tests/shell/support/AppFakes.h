// Recording fakes of the frame's project services and the document host, and a scratch folder,
// shared by the application and main-frame tests.
#pragma once
#include "shell/services/MainFrameServices.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qor::test {

// A fresh folder for one test of the application, ending with '/'.
inline std::string AppScratchFolder(const std::string& name) {
    // The prefix keeps these folders apart from scratch folders that other tests create under the
    // same plain name.
    return ::qor::test::ScratchFolder("qorapp-" + name);
}

// Queries answer from the public fields, which a test sets beforehand, and leave no trace in
// `calls`. Commands append their name and path there in order, so a test can compare the whole
// sequence.
class FakeFrame : public FrameProjectIf {
public:
    bool projectOpen = false;
    bool libraryMode = false;
    bool symbolModules = false;
    std::string projectFolder, listingPath, programName, programFolder;
    std::vector<std::string> projectFiles;
    int loadResult = 1;
    std::vector<std::string> calls;

    bool ProjectOpen() const override { return projectOpen; }
    bool LibraryMode() const override { return libraryMode; }
    std::string ProjectFolder() const override { return projectFolder; }
    std::string LinkedListingPath() const override { return listingPath; }
    bool IsFileInProject(const std::string& path) const override {
        // Paths are compared character by character, so a difference in case or slash direction
        // counts as another file.
        for (const std::string& f : projectFiles)
            if (f == path)
                return true;
        return false;
    }
    void OpenProject(const std::string& path) override { calls.push_back("OpenProject " + path); }
    void CloseProject() override {
        calls.push_back("CloseProject");
        // Only the open flag changes; the folder, listing path and file list keep their values
        // after closing.
        projectOpen = false;
    }
    int LoadProject(const std::string& path) override {
        calls.push_back("LoadProject " + path);
        // The project counts as open whatever `loadResult` says, so a test of a failed load still
        // sees ProjectOpen() return true afterwards.
        projectOpen = true;
        return loadResult;
    }
    void AddFileToProject(const std::string& path) override { calls.push_back("AddFileToProject " + path); }
    void DeleteHexFile() override { calls.push_back("DeleteHexFile"); }
    bool SaveProject() override {
        calls.push_back("SaveProject");
        return true;
    }
    void ShowBuildPane() override { calls.push_back("ShowBuildPane"); }
    void ClearBuildCurrent() override { calls.push_back("ClearBuildCurrent"); }
    std::string AssemblerProjectName() const override { return programName; }
    std::string AssemblerProjectFolder() const override { return programFolder; }
    // Only recorded: `programName` and `programFolder` stay as they were, so a test that needs an
    // open assembler project sets them itself. Closing, by contrast, clears the name but not the
    // folder.
    void OpenAssemblerProject(const std::string& path) override { calls.push_back("OpenAssemblerProject " + path); }
    void CloseAssemblerProject() override {
        calls.push_back("CloseAssemblerProject");
        programName.clear();
    }
    void OnAssemblerSourceClosed(const std::string& path) override {
        calls.push_back("OnAssemblerSourceClosed " + path);
    }
    bool SymbolDirectoryHasModules() const override { return symbolModules; }
};

class FakeDocuments : public DocumentHostIf {
public:
    std::vector<std::string> opened;
    int markerRestores = 0;
    DocumentId OpenDocument(const std::string& path) override {
        opened.push_back(path);
        // The id is the count of opens so far: the first call returns 1, the second 2. Opening the
        // same path again yields a new id.
        return static_cast<DocumentId>(opened.size());
    }
    void RestoreBreakpointMarkers() override { ++markerRestores; }
};

} // namespace qor::test
