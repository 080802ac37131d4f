// Rules over the open editor documents.
#include "buildsys/SourceDocuments.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

namespace qor {

// Documents saved before the failing one stay saved; nothing is rolled back.
bool SaveModifiedDocuments(DocumentsIf& documents) {
    for (const OpenDocumentInfo& document : documents.OpenDocuments()) {
        if (document.IsListing())
            continue;
        if (!documents.AutoSave(document.path))
            return false;
    }
    return true;
}

std::string FindOpenAssemblerSource(const DocumentsIf& documents) {
    for (const OpenDocumentInfo& document : documents.OpenDocuments())
        if (HasSuffixNoCase(document.path, ".s") || HasSuffixNoCase(document.path, ".src"))
            return document.path;
    return {};
}

bool IsProjectFile(const ProjectFileList* projectFiles, const std::string& path) {
    return projectFiles && projectFiles->Find(path) != projectFiles->End();
}

// The first rule that applies decides. Listings are read-only even without a debug session, and
// when a project is open its file list alone answers, so the assembler project's files are not
// looked at.
bool SourceViewReadOnly(const std::string& path, const SourceViewState& state) {
    if (HasSuffixNoCase(path, ".lst") || HasSuffixNoCase(path, ".lis"))
        return true;
    if (!state.debugSessionRunning)
        return false;
    if (state.projectFiles)
        return IsProjectFile(state.projectFiles, path);
    if (state.assemblerProjectFiles) {
        // The text comparison settles the usual case; IsSameFile is asked only when the spellings
        // differ by more than case.
        for (const std::string& file : *state.assemblerProjectFiles)
            if (StrEqualNoCase(file, path) || IsSameFile(file, path))
                return true;
    }
    return false;
}

void SetupSourceView(DocumentsIf& documents, const std::string& path, const SourceViewState& state) {
    // Only sets the flag: a document that may be edited is left in the state it has.
    if (SourceViewReadOnly(path, state))
        documents.SetReadOnly(path, true);
}

} // namespace qor
