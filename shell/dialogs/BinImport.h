// The Import Binary File dialog without its window: the binary file chosen, the names proposed
// from it, the checks of the Import button and the overwrite question. The wx view
// (shell/wx/project/WxBinImport) copies its controls in and out of this model around each button.
//
// The source is added to the project only after Import wrote it; a cancelled dialog leaves
// the project as it was.
#pragma once
#include "platform/FileChooser.h"
#include "platform/Prompt.h"

#include <cstdint>
#include <string>

namespace qor {

class BinImport {
public:
    static constexpr uint32_t TemplateId = 243;
    // Control ids of the template.
    static constexpr uint32_t IdImport = 1;
    static constexpr uint32_t IdCancel = 2;
    static constexpr uint32_t IdSelect = 3401;
    static constexpr uint32_t IdSourcePath = 3402;
    static constexpr uint32_t IdSegment = 3403;
    static constexpr uint32_t IdDestination = 3404;
    static constexpr uint32_t IdSymbol = 3405;
    static constexpr uint32_t IdMessage = 3406;

    // The output file is created in the project folder.
    explicit BinImport(std::string projectFolder);

    // What Select... asks the file chooser: an existing file, starting from the one chosen last.
    FileChooserRequest BrowseRequest() const;
    // The user chose the binary file: Import becomes possible, and the destination (the file's
    // title + ".s") and the symbol (the title made a C name) are proposed.
    void OnBrowse(const std::string& chosenPath);
    // Checks the names, asks before replacing an existing file and writes the source. True when
    // it was written and the dialog ends; otherwise Message() says why, unless the source was
    // empty or the user kept the old file.
    bool OnConvert(PromptIf& prompt);

    const std::string& ProjectFolder() const { return projectFolder_; }
    const std::string& SourcePath() const { return sourcePath_; }
    bool ImportEnabled() const { return importEnabled_; }
    const std::string& Destination() const { return destination_; }
    void SetDestination(std::string destination) { destination_ = std::move(destination); }
    const std::string& Symbol() const { return symbol_; }
    void SetSymbol(std::string symbol) { symbol_ = std::move(symbol); }
    // An index into BinaryImportSegments.
    size_t Segment() const { return segment_; }
    void SelectSegment(size_t index);
    const std::string& Message() const { return message_; }
    // The file OnConvert wrote; empty until then.
    const std::string& OutputPath() const { return written_; }

private:
    std::string projectFolder_;
    std::string sourcePath_;
    std::string destination_;
    std::string symbol_;
    size_t segment_;
    bool importEnabled_ = false;
    std::string message_;
    std::string written_;
};

} // namespace qor
