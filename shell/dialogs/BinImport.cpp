/*
 * Keeps the choices of an import and turns a binary file into an assembler source in the project
 * folder. OnBrowse stores the path and proposes destination_ and symbol_, which the setters may
 * replace; OnConvert then checks both, asks before overwriting and hands a request to
 * WriteAsmDump. The path in written_ is set only after a successful write.
 */
#include "shell/dialogs/BinImport.h"

#include "buildsys/BinaryImport.h"
#include "common/Paths.h"

namespace qor {

BinImport::BinImport(std::string projectFolder)
    : projectFolder_(std::move(projectFolder)), segment_(DefaultBinaryImportSegment) {}

// An index out of range is ignored, so segment_ keeps its last value and OnConvert can use it as
// an index.
void BinImport::SelectSegment(size_t index) {
    if (index < BinaryImportSegments.size())
        segment_ = index;
}

FileChooserRequest BinImport::BrowseRequest() const {
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::Open;
    // "*" rather than "*.*", which would hide the files whose names hold no dot.
    request.filters = {{"All Files (*.*)", "*"}, {"Binary file (*.bin)", "*.bin"}};
    request.defaultExtension = "bin";
    request.folder = PathDirectory(sourcePath_);
    request.fileName = PathFileName(sourcePath_);
    return request;
}

// A new choice overwrites names entered before: after "logo.bin" the destination is "logo.s".
void BinImport::OnBrowse(const std::string& chosenPath) {
    importEnabled_ = true;
    sourcePath_ = chosenPath;
    const std::string title = PathBaseName(chosenPath);
    destination_ = title + ".s";
    symbol_ = SymbolNameFromTitle(title);
}

bool BinImport::OnConvert(PromptIf& prompt) {
    message_.clear();
    if (destination_.empty()) {
        message_ = "Please enter an Output Filename";
        return false;
    }
    // The completed name is stored back, so it stays even when a later check fails, and the
    // existence test below sees the final file name.
    destination_ = DestinationWithExtension(destination_);
    if (symbol_.empty()) {
        message_ = "Please enter a Symbol Name";
        return false;
    }
    if (!IsValidSymbolName(symbol_)) {
        message_ = "Please enter a valid Symbol Name";
        return false;
    }
    const std::string outputPath = PathJoin(projectFolder_, destination_);
    FileStatus status;
    if (GetFileStatus(outputPath, status)) {
        const std::string question = "Outputfile " + destination_ + " already exists in directory " + projectFolder_ +
                                     ".\r\nShould this file be updated?";
        if (prompt.MessageBox(question, "Project File exists", PromptButtons::YesNo, PromptIcon::Question) != PromptYes)
            return false;
    }
    BinaryImportRequest request;
    request.sourcePath = sourcePath_;
    request.segment = std::string(BinaryImportSegments[segment_]);
    request.symbol = symbol_;
    request.outputPath = outputPath;
    request.destination = destination_;
    if (!WriteAsmDump(request, message_))
        return false;
    written_ = outputPath;
    return true;
}

} // namespace qor
