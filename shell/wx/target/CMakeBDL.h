// The board-definition writer's dialog (template 190) over programmer/BdlComposer: RAM size and
// organisation or QSPI SRAM family, board title and user defines, and a read-only preview of the
// file. Save&Close checks the title, asks for the file and writes it; a refusal or a failed write
// is told in a box and the dialog stays open.
#pragma once
#include "platform/wx/QorDialog.h"
#include "programmer/BdlComposer.h"

#include <functional>
#include <string>

namespace qor {

class PromptIf;

class CMakeBDL : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 190;

    // Check Error() afterwards; `composer` and `prompt` must outlive the dialog.
    CMakeBDL(wxWindow* parent, BdlComposer& composer, std::string saveFolder, PromptIf& prompt);

    // The file to write, proposed in the save folder under the title; empty: cancelled. A save
    // dialog that asks before replacing a file, unless replaced.
    std::function<std::string(const std::string& folder, const std::string& name)> chooseFile;

    // The path written once the dialog closed with Save&Close.
    const std::string& WrittenPath() const { return written_; }
    void ShowComposer();

private:
    bool TransferDataFromWindow() override;
    void ReadEdits();

    BdlComposer& composer_;
    std::string folder_;
    PromptIf& prompt_;
    std::string written_;
};

} // namespace qor
