// The Table Helper window (template 249) over tools/tables: the fields and the plot follow each
// edit; "Insert into Source" checks the request, stores the fields in the profile section
// "TableHelper" and puts the table text on the clipboard; "Save as File" writes the binary form
// to a file the user picks. Messages of failed checks keep the dialog open.
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/wx/doctools/FloatHelperDialog.h"
#include "tools/tables/TableSamples.h"

#include <memory>
#include <string>

namespace qor {

class FileChooserIf;
class MathPreview;
class PromptIf;
class SettingsStore;

class TableHelper : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 249;
    static constexpr uint32_t IdFormula = 1601, IdPlot = 1602, IdXStart = 1603, IdXEnd = 1604, IdYStart = 1605,
                              IdYEnd = 1606, IdSteps = 1607, IdFormat = 1608, IdSymbol = 1609, IdPairs = 1610,
                              IdSaveAsFile = 3;

    // folder: where "Save as File" proposes the file; format: the table type to start with.
    TableHelper(wxWindow* parent, const std::string& folder, int format, SettingsStore& profile, PromptIf& prompt,
                ClipboardWriter clipboard = WriteWxClipboard);
    ~TableHelper() override;

    bool InsertFlag() const { return insert_; }
    MathPreview& Preview() { return *preview_; }
    // In place of the standard file dialog; the chooser must outlive the dialog.
    void SetFileChooser(FileChooserIf& chooser) { chooser_ = &chooser; }

private:
    TableRequest ReadFields() const;
    bool Build(TableRequest& request, TableData& data);
    void StoreProfile(const TableRequest& request);
    void ShowYLabels();
    void OnInsert(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void Finish(int code);

    std::string folder_;
    SettingsStore& profile_;
    PromptIf& prompt_;
    ClipboardWriter clipboard_;
    MathPreview* preview_ = nullptr;
    std::unique_ptr<FileChooserIf> ownChooser_;
    FileChooserIf* chooser_;
    bool insert_ = false;
};

} // namespace qor
