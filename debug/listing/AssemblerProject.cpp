// Opening and closing the stand-alone assembler project.
#include "debug/listing/AssemblerProject.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "debug/target/TargetBreakpointList.h"
#include "debug/views/WatchPaneIf.h"
#include "platform/DocumentsIf.h"
#include "project/ProjectFileList.h"

#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// The folder of a source named without one is the current folder at the time it is opened.
std::string AbsoluteFolderOf(const std::string& path) {
    std::string folder = PathDirectory(path);
    if (PathIsAbsolute(folder))
        return folder;
    std::error_code error;
    std::string current = std::filesystem::current_path(error).generic_string();
    if (error)
        return folder;
    std::string absolute = PathMakeAbsolute(current + "/", folder);
    if (!absolute.empty() && absolute.back() != '/')
        absolute += '/';
    return absolute;
}

} // namespace

bool AssemblerProject::IsOpen() const {
    return !services_.host.ProjectLoaded() && !name_.empty();
}

void AssemblerProject::Open(const std::string& sourcePath) {
    if (sourcePath.size() <= 4)
        return;
    // A previous assembler project saves its browse information before the new one reads.
    if (IsOpen())
        Close();
    folder_ = AbsoluteFolderOf(sourcePath);
    std::string fileName = PathFileName(sourcePath);
    size_t dot = fileName.rfind('.');
    name_ = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    dapPath_ = folder_ + name_ + ".dap";
    services_.host.CloseProject();
    services_.host.LoadBrowseInfo(dapPath_);
    ShowProjectSymbols();
}

void AssemblerProject::Close() {
    if (services_.host.DebugSessionRunning())
        services_.host.StopDebugSession();
    services_.host.ShowWatchPane(false);
    if (!IsOpen())
        return;
    Shut({});
    services_.host.ResetProjectTitle();
}

void AssemblerProject::OnSourceClosed(const std::string& documentPath) {
    std::string extension = PathExtension(documentPath);
    if (!(StrEqualNoCase(extension, "s") || StrEqualNoCase(extension, "src")) || !IsOpen())
        return;
    if (services_.host.DebugSessionRunning())
        services_.host.StopDebugSession();
    services_.host.ShowWatchPane(false);
    Shut(documentPath);
}

void AssemblerProject::ShowProjectSymbols() {
    services_.host.ShowWatchPane(true);
    services_.watch.FillProjectSymbols();
}

void AssemblerProject::Shut(const std::string& closingDocument) {
    services_.host.SaveBrowseInfo(dapPath_);
    services_.host.ForgetLocatedView();
    // Closed before its documents go: a source among them closing calls back here, and must
    // find nothing left to shut.
    const std::string stem = folder_ + name_;
    name_.clear();
    folder_.clear();
    dapPath_.clear();
    std::vector<std::string> documents = services_.host.BrowseDocuments();
    documents.push_back(stem + ".lst");
    documents.push_back(stem + ".lis");
    for (const std::string& path : documents) {
        std::string open = services_.documents.FindDocument(path);
        if (open.empty() || (!closingDocument.empty() && IsSameProjectPath(open, closingDocument)))
            continue;
        services_.documents.CloseDocument(open);
    }
    // The session is over: no breakpoint word is left in a target to restore.
    services_.breakpoints.Clear();
    services_.host.ClearBrowseLists();
}

} // namespace qor
