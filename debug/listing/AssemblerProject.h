// The stand-alone assembler project: a lone assembler source built and debugged without a
// project file. Its name is the source's file name without extension, its folder the source's
// folder and its browse information lies in folder + name + ".dap". It counts as open only
// while no project file is loaded.
#pragma once
#include <string>
#include <vector>

namespace qor {

class DocumentsIf;
class TargetBreakpointList;
class WatchPaneIf;

// What the assembler project asks of the main frame around it.
class AssemblerProjectHostIf {
public:
    virtual ~AssemblerProjectHostIf() = default;

    virtual bool ProjectLoaded() const = 0;
    // Closes the loaded project file, saving it.
    virtual void CloseProject() = 0;
    // Reads (or writes) the browse information file, filling (or saving) the frame's three
    // browse lists.
    virtual void LoadBrowseInfo(const std::string& dapPath) = 0;
    virtual void SaveBrowseInfo(const std::string& dapPath) = 0;
    // The first browse list: the paths of the documents that belong to the project.
    virtual std::vector<std::string> BrowseDocuments() const = 0;
    virtual void ClearBrowseLists() = 0;
    virtual bool DebugSessionRunning() const = 0;
    virtual void StopDebugSession() = 0;
    virtual void ShowWatchPane(bool shown) = 0;
    // Forgets the message last opened from the build or find list.
    virtual void ForgetLocatedView() = 0;
    // Clears the project name of the build environment and titles the main window "Qorlan".
    virtual void ResetProjectTitle() = 0;
};

struct AssemblerProjectServices {
    AssemblerProjectHostIf& host;
    DocumentsIf& documents;
    // The Kyv breakpoints, which the target access keeps while a session runs.
    TargetBreakpointList& breakpoints;
    WatchPaneIf& watch;
};

class AssemblerProject {
public:
    // The command that closes the assembler project, its text and its status-bar help.
    static constexpr int CloseCommand = 32852;
    static constexpr const char* CloseCommandText = "Close Assembler Project";
    static constexpr const char* CloseCommandHelp = "Close the currently opened assembler project";

    explicit AssemblerProject(const AssemblerProjectServices& services) : services_(services) {}

    bool IsOpen() const;
    // Empty while none has been opened since the last close.
    const std::string& Name() const { return name_; }
    // Absolute, ending with a separator.
    const std::string& Folder() const { return folder_; }
    // Absolute: folder + name + ".dap", whatever folder is current later.
    const std::string& DapPath() const { return dapPath_; }

    // Makes the source the assembler project: closes the loaded project (and an open assembler
    // project), reads the browse information and shows the project's symbols. Paths of four
    // characters or fewer name no source and do nothing.
    void Open(const std::string& sourcePath);
    // Stops a running debug session and hides the watch pane; then, when an assembler project
    // is open, saves its browse information, closes its documents and listings, deletes the
    // Kyv breakpoints without touching the target and resets the window title.
    void Close();
    // A document is closing: closing an assembler source (".s", ".src") closes the open
    // assembler project as Close does, except that the closing document is left to its caller
    // and the title stays.
    void OnSourceClosed(const std::string& documentPath);
    // Shows the watch pane with the project's symbols.
    void ShowProjectSymbols();
    // Whether the close command is enabled.
    bool CanClose() const { return IsOpen(); }

private:
    void Shut(const std::string& closingDocument);

    AssemblerProjectServices services_;
    std::string name_;
    std::string folder_;
    std::string dapPath_;
};

} // namespace qor
