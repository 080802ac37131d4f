/*
 * Carries out the shell's device commands by gathering what the programmer code needs from the
 * parts handed in, then running a dialog or an export. ProgramDevice and AutoDetectBoard take a
 * fresh copy of the project's data and a link from Link() on each call, so project changes between
 * commands are seen. The callbacks and the board list are optional; the code tests them before
 * use, while settings, timers and prompt are used unchecked.
 */
#include "shell/wx/target/WxDeviceProgramming.h"

#include "debug/link/MSComm.h"
#include "platform/ComPortOpener.h"
#include "platform/Prompt.h"
#include "platform/wx/WxText.h"
#include "programmer/AutoDetectBoard.h"
#include "programmer/DeviceListExport.h"
#include "programmer/ProgrammerBoardList.h"
#include "programmer/ProgrammerModel.h"
#include "shell/wx/target/CFlash.h"
#include "shell/wx/target/CMakeBDL.h"

#include <wx/filedlg.h>

namespace qor {

WxDeviceProgramming::WxDeviceProgramming(DeviceProgrammingParts parts) : parts_(std::move(parts)) {}

// Defined here because the header only forward-declares MSComm and SerialPortOpenerIf, and
// unique_ptr needs the complete types to delete them.
WxDeviceProgramming::~WxDeviceProgramming() = default;

// Asks for a lent link on every call, so one that appears later takes over from the service's own.
// The own link is made at first need and then kept. It refers to the opener, which is declared
// before it in the class and so is destroyed after it.
MSComm& WxDeviceProgramming::Link() {
    if (parts_.link) {
        if (MSComm* lent = parts_.link())
            return *lent;
    }
    if (!ownLink_) {
        opener_ = std::make_unique<ComPortOpener>(parts_.settings);
        ownLink_ = std::make_unique<MSComm>(*opener_, *parts_.prompt, clock_);
    }
    return *ownLink_;
}

void WxDeviceProgramming::Box(const std::string& text, const std::string& caption) {
    parts_.prompt->MessageBox(text, caption, PromptButtons::Ok, PromptIcon::Error);
}

void WxDeviceProgramming::ProgramDevice() {
    const DeviceProgrammingProject project = parts_.project ? parts_.project() : DeviceProgrammingProject{};
    ProgrammerInputs inputs;
    inputs.link = &Link();
    // The key's secured flag is not kept with the project: neither key is named even by its
    // fingerprint unless the chip's differs.
    inputs.keySecured = true;
    // A key text that does not parse is not reported; a default key replaces whatever Parse may
    // have left behind.
    if (!inputs.key.Parse(project.keyText))
        inputs.key = Key128();
    inputs.initialFolder = project.folder;
    inputs.initialFile = project.imagePath;
    inputs.board = parts_.boards ? parts_.boards->List().FindBoard(project.boardName) : nullptr;
    inputs.port = project.port;
    inputs.profile = project.profile;
    inputs.driverFolder = parts_.driverFolder;
    // Declared before the dialog, which keeps a reference to it, so that the model is destroyed
    // last.
    ProgrammerModel model(std::move(inputs), *parts_.settings, *parts_.timers);
    CFlash dialog(parts_.owner, model);
    if (!dialog.Error().empty()) {
        Box(dialog.Error(), ProgrammerCaption);
        return;
    }
    dialog.ShowModal();
}

void WxDeviceProgramming::ExportDeviceList() {
    FlashDriverSet drivers;
    std::string errors;
    if (parts_.driverFolder.empty()) {
        Box("No Flash Device Drivers found", "Export Device List");
        return;
    }
    // Scan errors are shown but do not end the export; a missing OnfiEntry() does, without a
    // further box.
    if (!drivers.ScanTdfFolder(parts_.driverFolder, errors))
        Box(errors, "Error(s) in Driver Description");
    if (!drivers.OnfiEntry())
        return;
    wxFileDialog chooser(parts_.owner, "Export Device List", "", "devices.txt",
                         "Text Files (*.txt)|*.txt|CSV Files (*.csv)|*.csv", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // The filter index counts from 0 in the order of the wildcard string, so 1 is CSV. The chosen
    // filter decides the format, not the extension typed.
    const DeviceListFormat format = chooser.GetFilterIndex() == 1 ? DeviceListFormat::Csv : DeviceListFormat::Text;
    std::string error;
    if (!qor::ExportDeviceList(drivers.Catalog(), FromWx(chooser.GetPath()), format, error))
        Box(error, "Export Device List");
}

// Returns true only once a definition was written; no detection result, a dialog error and a
// cancelled dialog all give false.
bool WxDeviceProgramming::AutoDetectBoard() {
    const DeviceProgrammingProject project = parts_.project ? parts_.project() : DeviceProgrammingProject{};
    BoardDetectionInputs inputs;
    inputs.link = &Link();
    inputs.frame = parts_.prompt;
    inputs.comIf = &comIf_;
    inputs.port = project.port;
    inputs.projectProfile = project.profile;
    inputs.projectBoard = parts_.boards ? parts_.boards->List().FindBoard(project.boardName) : nullptr;
    inputs.driverFolder = parts_.driverFolder;
    FlashDriverSet drivers;
    // The qualifier is needed: inside the class the bare name finds the member function, not the
    // programmer's.
    std::unique_ptr<BdlComposer> composer = qor::AutoDetectBoard(inputs, drivers);
    if (!composer)
        return false;
    CMakeBDL dialog(parts_.owner, *composer, project.open ? project.folder : parts_.configFolder, *parts_.prompt);
    if (!dialog.Error().empty()) {
        Box(dialog.Error(), AutodetectCaption);
        return false;
    }
    if (dialog.ShowModal() != QorDialog::IdOk || dialog.WrittenPath().empty())
        return false;
    if (project.open && parts_.addFileToProject)
        parts_.addFileToProject(dialog.WrittenPath());
    // Comes after the file was added, since the board is looked up by the title that file defines.
    if (parts_.useBoard)
        parts_.useBoard(composer->Title());
    return true;
}

// Without a board list it returns 0 and leaves `errors` untouched.
int WxDeviceProgramming::ScanBoardFolder(const std::string& folder, std::string& errors) {
    return parts_.boards ? parts_.boards->List().ScanFolder(folder, errors) : 0;
}

} // namespace qor
