// "Verify ROM Regions": the code and constant regions of the last link's map, and on "Verify"
// each of them read back from the halted chip and compared with the application image, the
// progress in the list and every difference in the log.
#pragma once
#include "debug/target/FirmwareVerification.h"
#include "platform/wx/QorDialog.h"

#include <wx/listbox.h>
#include <wx/listctrl.h>

namespace qor {

class ITargetAccess;
class MapFileReader;
class ProgramImage;

class VerifyFirmware : public QorDialog, private FirmwareVerifyViewIf {
public:
    static constexpr uint32_t TemplateId = 252;
    static constexpr uint32_t IdRegions = 1750;
    static constexpr uint32_t IdLog = 1751;
    static constexpr uint32_t IdVerify = 1752;

    // `image` is the application image the target access holds; without one the regions are
    // listed but "Verify" stays disabled, as there is nothing to compare with.
    VerifyFirmware(ITargetAccess& target, const ProgramImage* image, const MapFileReader& map, wxWindow* parent);

    wxListCtrl* Regions() const { return wxDynamicCast(Item(IdRegions), wxListCtrl); }
    wxListBox* Log() const { return wxDynamicCast(Item(IdLog), wxListBox); }
    // "Verify": true when every region matched.
    bool RunVerify();

private:
    void SetProgress(size_t row, const std::string& text) override;
    void ClearLog() override;
    void AddLogLine(const std::string& line) override;

    ITargetAccess& target_;
    const ProgramImage* image_;
    FirmwareVerification verification_;
};

} // namespace qor
