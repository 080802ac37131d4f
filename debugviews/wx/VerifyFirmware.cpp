/*
 * Lists the ROM regions of a link map and runs their verification against the target, with this
 * dialog as the view that is reported to. The constructor fills the region rows; RunVerify passes
 * the target, the image and the dialog to the FirmwareVerification, which answers through
 * SetProgress, ClearLog and AddLogLine. Target and image are held by reference and pointer, so
 * both must outlive the dialog.
 */
#include "debugviews/wx/VerifyFirmware.h"

#include "platform/wx/WxText.h"

#include <wx/settings.h>
#include <wx/utils.h>

namespace qor {

VerifyFirmware::VerifyFirmware(ITargetAccess& target, const ProgramImage* image, const MapFileReader& map,
                               wxWindow* parent)
    : QorDialog(parent, TemplateId), target_(target), image_(image) {
    wxListCtrl* list = Regions();
    wxListBox* log = Log();
    if (!list || !log)
        return;
    // The system's fixed font where it names one; a teletype face of the window's size otherwise.
    wxFont fixed = wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT);
    if (!fixed.IsFixedWidth())
        fixed = wxFont(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    list->SetFont(fixed);
    log->SetFont(fixed);
    // The column shares add up to 85 percent: a client width of 400 gives 80, 60, 60, 60 and 80
    // pixels.
    const int width = list->GetClientSize().x;
    list->InsertColumn(0, "Segment", wxLIST_FORMAT_LEFT, width * 20 / 100);
    list->InsertColumn(1, "Start", wxLIST_FORMAT_LEFT, width * 15 / 100);
    list->InsertColumn(2, "End", wxLIST_FORMAT_LEFT, width * 15 / 100);
    list->InsertColumn(3, "Size", wxLIST_FORMAT_LEFT, width * 15 / 100);
    list->InsertColumn(4, "Progress", wxLIST_FORMAT_RIGHT, width * 20 / 100);

    // Fill must come before Rows; list row i is region row i, which SetProgress relies on.
    verification_.Fill(map);
    const std::vector<RomRegionRow> rows = verification_.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long row = list->InsertItem(static_cast<long>(i), ToWx(rows[i].segment));
        list->SetItem(row, 1, ToWx(rows[i].start));
        list->SetItem(row, 2, ToWx(rows[i].end));
        list->SetItem(row, 3, ToWx(rows[i].size));
        list->SetItem(row, 4, ToWx(rows[i].progress));
    }
    if (wxWindow* verify = Item(IdVerify)) {
        verify->Enable(image_ != nullptr);
        verify->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunVerify(); });
    }
}

bool VerifyFirmware::RunVerify() {
    if (!image_)
        return false;
    // The normal cursor returns when this object goes out of scope, after the verification has
    // finished.
    wxBusyCursor busy;
    return verification_.Verify(target_, *image_, *this);
}

void VerifyFirmware::SetProgress(size_t row, const std::string& text) {
    if (wxListCtrl* list = Regions()) {
        list->SetItem(static_cast<long>(row), 4, ToWx(text));
        // Update paints the new text at once, without waiting for control to return to the event
        // loop.
        list->Update();
    }
}

void VerifyFirmware::ClearLog() {
    if (wxListBox* log = Log())
        log->Clear();
}

void VerifyFirmware::AddLogLine(const std::string& line) {
    if (wxListBox* log = Log()) {
        log->Append(ToWx(line));
        log->SetFirstItem(static_cast<int>(log->GetCount()) - 1);
        log->Update();
    }
}

} // namespace qor
