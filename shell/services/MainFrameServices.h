// What the main frame's start-up, open and close logic asks of the project model, the
// stand-alone assembler project and the document windows (the debug session is the build
// service's, shell/services/BuildServiceIf.h). The frame implements these over the real subsystems;
// tests implement them with recording fakes. Every call runs on the user-interface thread.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

// An open document as the document host knows it; 0 is no document.
using DocumentId = uint32_t;

// Project and assembler-project operations of the frame.
class FrameProjectIf {
public:
    virtual ~FrameProjectIf() = default;

    virtual bool ProjectOpen() const = 0;
    virtual bool LibraryMode() const = 0;
    virtual std::string ProjectFolder() const = 0;
    // The linked listing of the current project: output folder + project base name + ".LST".
    virtual std::string LinkedListingPath() const = 0;
    virtual bool IsFileInProject(const std::string& path) const = 0;

    virtual void OpenProject(const std::string& path) = 0;
    virtual void CloseProject() = 0;
    // Loads the project named by the project file: 1 done, 2 the user refused an import conflict,
    // anything else failed.
    virtual int LoadProject(const std::string& projectFile) = 0;
    virtual void AddFileToProject(const std::string& path) = 0;
    virtual void DeleteHexFile() = 0;
    virtual bool SaveProject() = 0;
    virtual void ShowBuildPane() = 0;
    virtual void ClearBuildCurrent() = 0;

    // The stand-alone assembler project: its name is empty while none is loaded.
    virtual std::string AssemblerProjectName() const = 0;
    virtual std::string AssemblerProjectFolder() const = 0;
    virtual void OpenAssemblerProject(const std::string& path) = 0;
    virtual void CloseAssemblerProject() = 0;
    // A document is closing: an assembler source closes the assembler project.
    virtual void OnAssemblerSourceClosed(const std::string& path) = 0;
    // Whether the program symbol directory holds modules (a stand-alone program was assembled).
    virtual bool SymbolDirectoryHasModules() const = 0;
};

// The document windows: the framework's own opening of a file in a tab.
class DocumentHostIf {
public:
    virtual ~DocumentHostIf() = default;
    // Opens the file in a tab (or activates the tab already showing it); 0 when it cannot.
    virtual DocumentId OpenDocument(const std::string& path) = 0;
    virtual void RestoreBreakpointMarkers() = 0;
};

} // namespace qor
