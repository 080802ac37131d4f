/*
 * Turns window events into changes of one edited configuration and answers with control updates,
 * prompts and exports. Typed values stay in the controls until ReadPages takes them into
 * config_.record, which happens before a compare, save or export; the status lines work on a copy
 * from ShownRecord. IsChanged measures against saved_, the record as last refreshed or saved. A
 * command that replaces the configuration goes through AskSaveChanges first and ends in
 * RefreshAll, which shows the record and takes it as unchanged. Open must run first, since it
 * gives the controls their items.
 */
#include "portscribe/PortscribeModel.h"

#include "portscribe/ConfigValidation.h"
#include "portscribe/DescriptorSetBuilder.h"

#include <memory>

namespace qor::portscribe {
namespace {

constexpr const char* TitleText = "KELVO USB Descriptor Tool";
constexpr uint32_t ControllerControl = 2012;
constexpr uint32_t BusPoweredControl = 2020;
constexpr uint32_t BusCurrentControl = 2009;

// "Alt. #" is never saved, so switching it alone is no change.
bool SameStoredRecord(ConfigRecord a, ConfigRecord b) {
    a.DfuAltSelect = 0;
    b.DfuAltSelect = 0;
    return a == b;
}

// /data/synth.v2.ucf gives synth.v2: only the last dot and what follows go. Without a slash rfind
// returns npos, and npos + 1 wraps to 0, which keeps the whole name.
std::string FileTitle(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.resize(dot);
    return name;
}

} // namespace

// names_ keeps a reference to config_.record, so a new configuration is assigned into config_ and
// the reference stays good.
PortscribeModel::PortscribeModel(ControlSurface& surface, PortscribeServices& services, std::string version)
    : surface_(surface), services_(services), version_(std::move(version)), binding_(surface),
      names_(surface, config_.record) {}

ConfigFileContext PortscribeModel::FileContext() {
    return {services_.chooser, services_.prompt, services_.settings, services_.recent};
}

// The values the pages hold, without taking them into the edited configuration.
ConfigRecord PortscribeModel::ShownRecord() {
    // Starts from the edited record because ReadPages leaves rows without a control untouched.
    ConfigRecord shown = config_.record;
    binding_.ReadPages(shown);
    return shown;
}

// A new configuration is what the freshly prepared pages show, so that it counts as changed
// only once the user changes something.
void PortscribeModel::ClearConfiguration() {
    config_ = {};
    binding_.FillPages(config_.record);
    binding_.ReadPages(config_.record);
}

// PreparePages comes first, as ClearConfiguration reads the first values back from the prepared
// controls. The result of LoadConfig is not tested: RefreshAll shows whatever config_ then holds.
void PortscribeModel::Open(const std::optional<std::string>& commandLineFile) {
    binding_.PreparePages();
    ClearConfiguration();
    SelectPage(0, false);
    const ChipDescription* first = FindChipRow(ControllerChoices[0].value);
    binding_.EnableHsControls(first != nullptr && first->highSpeed);
    UpdateFsStatus();
    UpdateHsStatus();
    if (commandLineFile) {
        ConfigFileContext context = FileContext();
        LoadConfig(context, config_, *commandLineFile);
    }
    RefreshAll();
}

void PortscribeModel::SelectPage(int page, bool selectTab) {
    if (page < 0 || page >= PageCount)
        return;
    names_.EndEdit();
    currentPage_ = page;
    surface_.ShowPage(page, selectTab);
}

// Sets the default symbol name before saved_ is taken at the end, so that the name does not make
// the configuration count as changed.
void PortscribeModel::RefreshAll() {
    if (config_.record.SymbolName.empty())
        config_.record.SymbolName = u"UsbDescriptorInfo";
    binding_.FillPages(config_.record);
    SelectPage(0, true);
    // The controls the last validation coloured are drawn plain again.
    const MessageList coloured = messages_;
    // ColourOf looks in messages_, so the list is emptied before the redraws; the copy keeps the
    // ids to redraw.
    messages_.Clear();
    for (const Message& message : coloured.Entries())
        surface_.Redraw(message.control);
    UpdateFsStatus();
    UpdateHsStatus();
    const ConfigRecord shown = ShownRecord();
    names_.Fill(MidiPortList, shown);
    names_.Fill(HighSpeedPortList, shown);
    surface_.SetTitle(Title());
    saved_ = config_.record;
}

void PortscribeModel::RedrawMessageControls() {
    for (const Message& message : messages_.Entries())
        surface_.Redraw(message.control);
}

void PortscribeModel::UpdateFsStatus() {
    const ConfigRecord shown = ShownRecord();
    const uint32_t before = statusFlags_;
    const uint32_t status = FullSpeedStatus(shown);
    // Replaces only the two full-speed flags; the high-speed ones that UpdateHsStatus keeps in the
    // same word stay.
    statusFlags_ = (statusFlags_ & ~uint32_t{FullSpeedBandwidthExceeded | FullSpeedWithoutRate}) | status;
    if (RatesFromMask(shown.AudioLoRate).rates.empty())
        surface_.SetText(4010, "---");
    else
        surface_.SetText(4010, std::to_string(FullSpeedBandwidth(shown)) + " Bytes");
    // The exclusive or is nonzero only when the flag flipped: exceeded before and after gives 0
    // and no redraw, while the text above is set on each call.
    if (((before ^ statusFlags_) & FullSpeedBandwidthExceeded) != 0) {
        surface_.Redraw(4009);
        surface_.Redraw(4010);
    }
    surface_.Enable(BusCurrentControl, shown.IsBusPowered != 0);
}

void PortscribeModel::UpdateHsStatus() {
    const ConfigRecord shown = ShownRecord();
    const uint32_t before = statusFlags_;
    const uint32_t status = HighSpeedStatus(shown);
    statusFlags_ = (statusFlags_ & ~uint32_t{HighSpeedLimitsExceeded | HighSpeedWithoutRate}) | status;
    if (!RatesFromMask(shown.AudioHiRate).rates.empty())
        surface_.SetText(3010, (status & HighSpeedLimitsExceeded) != 0
                                   ? "HighSpeed Channel Limits exceeded!"
                                   : "Requires AudioClass 2.0 compatible Host or Driver!");
    else
        surface_.SetText(3010, (status & HighSpeedWithoutRate) != 0 ? "Please select at least one Samplingrate!" : "");
    if (((before ^ statusFlags_) & HighSpeedLimitsExceeded) != 0)
        surface_.Redraw(3010);
}

// A validation message wins over the bandwidth alarm, so 4009 with both is yellow on red, not red
// text.
ControlColour PortscribeModel::ColourOf(uint32_t id) const {
    if (messages_.Find(id) != nullptr)
        return ControlColour::YellowOnRed;
    const bool fullSpeedExceeded = (statusFlags_ & FullSpeedBandwidthExceeded) != 0;
    if (id == 4009 && fullSpeedExceeded)
        return ControlColour::RedText;
    if (id == 4010 && fullSpeedExceeded)
        return ControlColour::YellowOnRed;
    if (id == 3010 && (statusFlags_ & HighSpeedLimitsExceeded) != 0)
        return ControlColour::RedText;
    return ControlColour::Normal;
}

std::string PortscribeModel::Title() const {
    if (config_.path.empty())
        return std::string(TitleText) + " V" + version_;
    return std::string(TitleText) + " - " + FileTitle(config_.path);
}

// Not a plain query: it takes the page values into config_.record, where they stay even when
// AskSaveChanges is then answered with No or Cancel.
bool PortscribeModel::IsChanged() {
    binding_.ReadPages(config_.record);
    return !SameStoredRecord(config_.record, saved_);
}

bool PortscribeModel::AskSaveChanges() {
    if (!IsChanged())
        return true;
    const int answer = services_.prompt.MessageBox(
        "The settings for this configuration has changed.\r\nDo you whish to Save the modifications?",
        "Configuration changed!", PromptButtons::YesNoCancel, PromptIcon::Warning);
    // Yes counts only if the save succeeds, so a failed save stops the caller just as Cancel does.
    if (answer == PromptYes)
        return SaveEdited(false);
    return answer == PromptNo;
}

bool PortscribeModel::SaveEdited(bool askName) {
    binding_.ReadPages(config_.record);
    ConfigFileContext context = FileContext();
    // A name without a folder (one typed on the command line) is no place to save to unasked.
    const bool saved = !askName && config_.path.find('/') != std::string::npos ? SaveConfig(context, config_)
                                                                               : SaveConfigAs(context, config_);
    if (!saved)
        return false;
    // Moved on only after a successful save; a failed one leaves the record counted as changed.
    saved_ = config_.record;
    surface_.SetTitle(Title());
    return true;
}

void PortscribeModel::NewConfiguration() {
    if (!AskSaveChanges())
        return;
    ClearConfiguration();
    RefreshAll();
}

void PortscribeModel::LoadConfiguration() {
    if (!AskSaveChanges())
        return;
    ConfigFileContext context = FileContext();
    if (OpenConfigFile(context, config_))
        RefreshAll();
}

void PortscribeModel::LoadAndRefresh(const std::string& path) {
    if (!AskSaveChanges())
        return;
    ConfigFileContext context = FileContext();
    if (LoadConfig(context, config_, path))
        RefreshAll();
}

std::optional<RecentMenuItem> PortscribeModel::RecentMenu() {
    return services_.recent.BuildRecentMenu(RecentFileFirstId);
}

void PortscribeModel::RecentCommand(int id) {
    // A drop id is the id of a collection's last file plus DropIdOffset, so these 100 ids answer
    // to files 12000 to 12099. Dropping touches only the list, so nothing is asked.
    if (id >= RecentDropFirstId && id < RecentDropFirstId + 100) {
        services_.recent.DropCollection(id, services_.settings);
        return;
    }
    const std::optional<std::string> path = services_.recent.RecentFilePath(id);
    if (!path || !AskSaveChanges())
        return;
    ConfigFileContext context = FileContext();
    if (OpenRecentConfig(context, config_, *path))
        RefreshAll();
}

std::string PortscribeModel::AssociationItemText() {
    const int state = UcfAssociation(false, services_.associationPlaces, services_.desktopTools);
    if (state == 0)
        return "Remove File &Association";
    // State 0 offers removal, -3 and below an update, and the rest, such as -1, a registration.
    // ToggleAssociation tests for the same 0, so update and registration both lead to its
    // registering call.
    return state <= -3 ? "Update File &Association" : "Register File &Association";
}

void PortscribeModel::ToggleAssociation() {
    if (UcfAssociation(false, services_.associationPlaces, services_.desktopTools) == 0)
        RemoveAssociation(services_.associationPlaces, services_.desktopTools);
    else
        UcfAssociation(true, services_.associationPlaces, services_.desktopTools);
}

bool PortscribeModel::Close() {
    // Comes before the comparison, which sees a typed name only once EndEdit has put it in the
    // record.
    names_.EndEdit();
    if (!AskSaveChanges())
        return false;
    // After No the record still differs from saved_; taking it over lets a second Close pass
    // without asking again.
    saved_ = config_.record;
    return true;
}

void PortscribeModel::DropFiles(const std::vector<std::string>& paths) {
    if (!paths.empty())
        LoadAndRefresh(paths.front());
}

void PortscribeModel::ReturnPressed() {
    if (names_.Editing())
        names_.MoveEdit(NameEditorKey::Return);
}

void PortscribeModel::ControlChanged(uint32_t id) {
    switch (id) {
    case ControllerControl: {
        const ConfigRecord shown = ShownRecord();
        const ChipDescription* chip = ChipRow(shown);
        binding_.EnableHsControls(chip != nullptr && chip->highSpeed);
        break;
    }
    case BusPoweredControl:
        surface_.Enable(BusCurrentControl, surface_.IsChecked(BusPoweredControl));
        break;
    case 3001:
    case 3003:
        // The counts come from the pages just changed, the names from the edited record.
        names_.Fill(HighSpeedPortList, ShownRecord());
        UpdateHsStatus();
        break;
    case 3005:
    case 3007:
        UpdateHsStatus();
        break;
    case 4002:
    case 4004:
    case 4006:
    case 4008:
        UpdateFsStatus();
        break;
    case 5002:
    case 5004:
        names_.Fill(MidiPortList, ShownRecord());
        break;
    case DfuAltSelectControl: {
        // The alternate setting shown so far keeps what was typed for it.
        binding_.ReadPages(config_.record, PageRows::DfuAltRows);
        // DfuAltSelect may change only after the read above and before the fill below, since both
        // pick the element by it. Going from 0 to 2, the read stores element 0 and the fill shows
        // element 2; changed earlier, element 2 would get the texts of 0. No selection counts as
        // 0.
        const int selected = surface_.SelectedItem(DfuAltSelectControl);
        config_.record.DfuAltSelect = selected < 0 ? 0 : static_cast<uint32_t>(selected);
        binding_.FillPages(config_.record, PageRows::DfuAltRows);
        break;
    }
    default:
        break;
    }
}

void PortscribeModel::Export(ExportKind kind) {
    names_.EndEdit();
    binding_.ReadPages(config_.record);
    const std::string baseName = ExportBaseName(config_.path);
    RedrawMessageControls();
    const bool valid = ValidateConfig(config_.record, statusFlags_, messages_);
    RedrawMessageControls();
    if (!valid) {
        std::string text = "Please check and correct the following values:\r\n";
        for (const Message& message : messages_.Entries())
            text += "* " + message.text + "\r\n";
        services_.prompt.MessageBox(text, "Errors found!", PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    // The set is owned here and ends with this method, so the preview may use it only during the
    // call; a null result ends the export without a preview.
    std::unique_ptr<DescriptorSet> set = BuildDescriptorSet(config_.record, services_.prompt);
    if (set == nullptr)
        return;
    services_.preview.ShowExportPreview(*set, config_.record.SymbolName, baseName, kind);
}

} // namespace qor::portscribe
