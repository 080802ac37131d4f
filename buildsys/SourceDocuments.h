// What the build and the debugger decide about the open editor documents: which to save before
// a build, which one is an assembler source to build, which to make read-only while a debug
// session runs, and whether a file belongs to the project.
#pragma once
#include "platform/DocumentsIf.h"
#include "project/ProjectFileList.h"

#include <string>
#include <vector>

namespace qor {

// Saves every modified document that is no listing; false at the first one that cannot be saved
// (the build then does not run).
bool SaveModifiedDocuments(DocumentsIf& documents);

// The first open document whose path ends in ".s" or ".src" (ignoring case), or empty.
std::string FindOpenAssemblerSource(const DocumentsIf& documents);

// True when the project is open (the list is given) and its file list holds the path.
bool IsProjectFile(const ProjectFileList* projectFiles, const std::string& path);

// What decides whether a newly shown source view may be edited.
struct SourceViewState {
    bool debugSessionRunning = false;
    const ProjectFileList* projectFiles = nullptr; // null while no project is open
    // The files of the open assembler project; null while none is open.
    const std::vector<std::string>* assemblerProjectFiles = nullptr;
};

// Listings are never edited; while a debug session runs, neither are the sources it debugs.
bool SourceViewReadOnly(const std::string& path, const SourceViewState& state);
// Called when a source view is first shown: makes the document read-only when it must be.
void SetupSourceView(DocumentsIf& documents, const std::string& path, const SourceViewState& state);

} // namespace qor
