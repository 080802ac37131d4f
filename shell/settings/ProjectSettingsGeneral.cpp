// The General page: chip, code mapping and board, which decide the lists of the other pages and
// the Link page's defaults, and the folder and definition fields.
#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SemicolonLists.h"
#include "common/TextHelpers.h"
#include "shell/settings/ProjectSettings.h"
#include "shell/settings/ProjectSettingsText.h"

#include <algorithm>

namespace qor {

using namespace settings;

namespace {

// Fills the General page and answers changes to its lists. The target being edited lives in
// workProfile_ and workBoard_, while the configuration is only read here. List entries carry data
// (a chip row, a mapping value, an index into boards_), and the change handlers read it back to
// find what was picked. A handler brings these working copies up to date before it rebuilds the
// texts and lists made from them, and that order has to stay. FillFixedLists must run before a
// load selects entries by position.
struct CodeMappingItem {
    const char* text;
    int value;
};

// The first entry is also the fallback: FillTargetCombos selects it when nothing in the list
// matches the profile's mapping. A family without a case gets an empty list.
std::vector<CodeMappingItem> CodeMappingsOf(int32_t family) {
    switch (family) {
    case FamilyCodeA42x:
        return {{"EXTMEM", CodeMappingDefault}};
    case FamilyCodeA43x:
    case FamilyCodeB6xx:
        return {{"INTRAM", CodeMappingIntram}, {"EXTMEM", CodeMappingDefault}};
    case FamilyCodeB630:
        return {{"INTRAM", CodeMappingIntram}, {"FLASH", CodeMappingFlash}};
    case FamilyCodeB7x0:
        return {{"INTRAM", CodeMappingIntram},
                {"FLASH", CodeMappingFlash},
                {"FLASH+INTRAM", CodeMappingFlashIntram},
                {"FLASH+EXTMEM", CodeMappingFlashExternal}};
    case FamilyCodeCxxx:
        return {{"INTRAM", CodeMappingIntram}, {"CACHE", CodeMappingCache}};
    default:
        return {};
    }
}

// The 19 chip models of the chip table, without the generic row that ends it.
std::span<const CpuClass> ChipModels() {
    std::span<const CpuClass> rows = ChipClasses();
    // A row number in this span is the data of the chip's list entry, so FillFixedLists and
    // ChipChanged must both go through this function. The table has to hold at least its last row,
    // since size() - 1 would wrap around on an empty one.
    return rows.first(rows.size() - 1);
}

} // namespace

void ProjectSettings::FillFixedLists() {
    SettingsForm& f = *form_;
    f.ClearItems(IdChip);
    const std::span<const CpuClass> chips = ChipModels();
    for (size_t row = 0; row < chips.size(); ++row)
        f.AddItem(IdChip, chips[row].name, int(row));
    f.ClearItems(IdDebugTrace);
    // The position carries the meaning: LoadGeneralPage selects 0, 1 or 2, and CheckOutputPage
    // takes 2 as trace enabled.
    for (const char* text : {"Release, no Debug", "Debug, no Trace", "Debug, Trace enabled"})
        f.AddItem(IdDebugTrace, text);
    // Timers 0 to 7 stand at positions 0 to 7, which lets LoadChipPages pass a fuse value straight
    // to Select.
    for (uint32_t id : {IdWatchdogMin, IdWatchdogMax}) {
        f.ClearItems(id);
        for (int timer = 0; timer <= 7; ++timer)
            f.AddItem(id, std::to_string(timer), timer);
    }
}

void ProjectSettings::LoadGeneralPage() {
    const ProjectConfiguration& config = model_.Configuration();
    SettingsForm& f = *form_;
    f.SetText(IdIncludeFolders, JoinSemicolonList(config.IncludeFolders));
    f.SetText(IdLibraryFolders, JoinSemicolonList(config.LibraryFolders));
    // Trace outranks debug: with TraceEnabled set, the third entry is selected whatever
    // DebugEnabled holds.
    f.Select(IdDebugTrace, config.TraceEnabled ? 2 : config.DebugEnabled ? 1 : 0);
    f.Enable(IdDebugTrace, config.LibraryMode == 0);
    f.SetText(IdUserDefinitions, JoinUserDefinitions(config.UserDefinitions));
}

// Without refill only the visibility follows the current page, and the lists keep their entries.
// With refill both lists are rebuilt from workProfile_ and workBoard_, so these must be up to date
// before the call.
void ProjectSettings::FillTargetCombos(bool refill) {
    SettingsForm& f = *form_;
    const bool general = currentPage_ == GeneralPage;
    f.Show(IdBoard, general);
    f.Show(IdCodeMapping, general);
    f.Show(IdSetDefaults, general && showSetDefaults_);
    if (!refill)
        return;

    f.ClearItems(IdBoard);
    int selected = 0;
    for (size_t i = 0; i < boards_.size(); ++i) {
        const BoardMatch& board = boards_[i];
        if (board.profile.Cpu().name != workProfile_.Cpu().name)
            continue;
        // The placeholder goes in just before the first board that fits the chip. BoardChanged
        // takes its data of -1 as no board.
        if (f.Control(IdBoard).items.empty())
            f.AddItem(IdBoard, "<No Board selected>", -1);
        // Names are compared without regard to case over all boards, those for other chips
        // included. If "Eval" comes from a.txt and "EVAL" from b.txt, the entries read
        // "Eval(a.txt)" and "EVAL(b.txt)".
        const bool shared = std::any_of(boards_.begin(), boards_.end(), [&](const BoardMatch& other) {
            return &other != &board && StrEqualNoCase(other.name, board.name);
        });
        // The item count before the add is the position this board is about to get: after the
        // placeholder and one other board it is 2.
        if (workBoard_ && workBoard_->name == board.name && workBoard_->fileName == board.fileName)
            selected = int(f.Control(IdBoard).items.size());
        f.AddItem(IdBoard, shared ? board.name + "(" + board.fileName + ")" : board.name, int(i));
    }
    if (f.Control(IdBoard).items.empty())
        f.AddItem(IdBoard, "<No Compatible Boards>", -1);
    f.Select(IdBoard, selected);

    f.ClearItems(IdCodeMapping);
    for (const CodeMappingItem& item : CodeMappingsOf(workProfile_.Cpu().familyCode)) {
        f.AddItem(IdCodeMapping, item.text, item.value);
        if (item.value == workProfile_.codeMapping)
            f.Select(IdCodeMapping, int(f.Control(IdCodeMapping).items.size()) - 1);
    }
    if (f.Selection(IdCodeMapping) < 0)
        f.Select(IdCodeMapping, 0);
    if (workProfile_.IsB7x0())
        FillB7x0MemoryLists();
    else if (workProfile_.IsCxxx())
        FillCxxxMemoryLists();
}

void ProjectSettings::ShowProfileAndBoardText() {
    std::string text = FormatTargetProfile(workProfile_);
    std::string definitions;
    if (workBoard_) {
        text += "\r\n" + workBoard_->memoryDescription;
        if (!workBoard_->userDefinitions.empty())
            definitions = "From Target Board: " + JoinStrings(workBoard_->userDefinitions, ", ");
    }
    // Both texts are written even when no board is set, which clears what an earlier board left.
    form_->SetText(IdProfileText, text);
    form_->SetText(IdBoardDefinitions, definitions);
}

void ProjectSettings::ShowIntramSize() {
    form_->SetText(IdIntramSize, HexToString(workProfile_.GetInternalRamSize().usable));
}

void ProjectSettings::ChipChanged() {
    const int row = form_->SelectedData(IdChip);
    if (row < 0)
        return;
    const CpuClass& chip = ChipModels()[size_t(row)];
    SetChipTabPresent(HasChipPage(chip.familyCode));
    workProfile_.SetChip(chip);
    // A board's profile is for one chip, so the old choice cannot outlive a chip change.
    workBoard_.reset();
    ShowProfileAndBoardText();

    SettingsForm& f = *form_;
    // Read after SetChip, so that it is the new profile's mapping. INTRAM puts XDATA behind the
    // code and locks both address fields; otherwise a configured 0x00082000 is split into its high
    // word 0008 and low word 2000.
    const bool intram = workProfile_.codeMapping == CodeMappingIntram;
    f.SetChecked(IdXdataAfterCode, intram);
    f.Enable(IdXdataPage, !intram);
    f.Enable(IdXdata, !intram);
    const int32_t xdata = model_.Configuration().Xdata;
    f.SetText(IdXdataPage, intram ? "0000" : HighWordText(xdata));
    f.SetText(IdXdata, intram ? "----" : LowWordText(xdata));
    f.SetText(IdCode, "0400");
    f.SetText(IdCodePage, "0000");
    ShowIntramSize();
    UpdateAdvancedControlStates();
    // Set before the refill, which reads it to decide whether the Set Defaults button shows.
    showSetDefaults_ = true;
    FillTargetCombos(true);
}

void ProjectSettings::CodeMappingChanged() {
    showSetDefaults_ = true;
    const int mapping = form_->SelectedData(IdCodeMapping);
    if (mapping >= 0)
        workProfile_.codeMapping = mapping;
    form_->Show(IdSetDefaults, currentPage_ == GeneralPage);
    FillTargetCombos(true);
}

void ProjectSettings::BoardChanged() {
    const int index = form_->SelectedData(IdBoard);
    workBoard_.reset();
    // A placeholder's -1 drops the board but leaves workProfile_ as it was.
    if (index >= 0) {
        workBoard_ = boards_[size_t(index)];
        workProfile_ = workBoard_->profile;
        ApplyBoardPresets();
    }
    ShowProfileAndBoardText();
}

// Takes over the selected board's profile but keeps the chip and code mapping of workProfile_,
// then adjusts the chip page's controls. With no board selected, the profile is reset for its chip
// under the same mapping.
void ProjectSettings::ApplyBoardPresets() {
    SettingsForm& f = *form_;
    const int index = f.SelectedData(IdBoard);
    const int32_t family = workProfile_.Cpu().familyCode;
    if (index >= 0) {
        const BoardMatch& board = boards_[size_t(index)];
        TargetProfile profile = board.profile;
        profile.cpu = workProfile_.cpu;
        profile.codeMapping = workProfile_.codeMapping;
        workProfile_ = profile;
        if (family == FamilyCodeB7x0) {
            // A preset of 0 leaves the box alone, 1 ticks it and another value clears it.
            if (board.securityPreset != 0)
                f.SetChecked(IdSecurity, board.securityPreset == 1);
            if (board.usbXtalPreset != 0)
                f.SetChecked(IdUsbXtal, board.usbXtalPreset == 1);
        }
    } else {
        workProfile_.ResetForChip(workProfile_.codeMapping);
    }
    // The debug option changes on the page only; Cancel leaves the configuration's as it was.
    if (family == FamilyCodeA43x)
        f.SetRadio(DebugOptionRadios, 0);
    else if (family == FamilyCodeB7x0)
        f.SetChecked(IdPllFast, true);
    // This replaces the board list, so the selection had to be read before it.
    FillTargetCombos(true);
}

void ProjectSettings::SetDefaults() {
    // Keeps the button hidden across page switches until a chip or mapping change sets the flag
    // again.
    showSetDefaults_ = false;
    form_->Show(IdSetDefaults, false);
    ResetLinkAndCDefaults();
    ShowIntramSize();
}

void ProjectSettings::ResetLinkAndCDefaults() {
    SettingsForm& f = *form_;
    f.SetRadio(COptimizerRadios, 2);
    const bool cxxx = workProfile_.IsCxxx();
    // Cxxx keeps a separate XDATA address even under INTRAM; its default 0x08E80000 is split into
    // 08E8 and 0000.
    const bool after = !cxxx && workProfile_.codeMapping == CodeMappingIntram;
    f.SetChecked(IdXdataAfterCode, after);
    f.Enable(IdXdataPage, !after);
    f.Enable(IdXdata, !after);
    const int32_t xdata = cxxx ? 0x08E80000 : static_cast<int32_t>(workProfile_.GetXdataStart());
    f.SetText(IdXdataPage, after ? "0000" : HighWordText(xdata));
    f.SetText(IdXdata, after ? "----" : LowWordText(xdata));
    f.SetRadio(StackRadios, 1);
    f.SetText(IdStackTop, "----");
    f.Enable(IdStackTop, false);
    f.SetText(IdStackSize, "0400");
    f.Enable(IdStackSize, true);
    ShowIntramSize();
    // Leaves IDATA and CODE_HIGH in the state AutoLocateClicked gives a ticked box: "----" in a
    // locked field.
    for (auto [box, field] : {std::pair{IdIdataAuto, IdIdata}, std::pair{IdCodeHighAuto, IdCodeHigh}}) {
        f.SetChecked(box, true);
        f.SetText(field, "----");
        f.Enable(field, false);
    }
    f.SetChecked(IdCodeUseDefault, true);
    f.SetText(IdCodePage, "0000");
    f.SetText(IdCode, "0400");
    f.Enable(IdCodePage, false);
    f.Enable(IdCode, false);
}

void ProjectSettings::AddFolder(uint32_t field, const std::vector<std::string>& folders) {
    const std::string& projectDir = model_.State().ProjectDir;
    // Browsing starts at the first listed folder, with its variables expanded and a relative path
    // resolved against the project folder.
    const std::string start =
        folders.empty() ? projectDir : PathMakeAbsolute(projectDir, model_.Variables().Expanded(folders.front()));
    const std::optional<std::string> chosen = choosers_.ChooseFolder(start);
    if (!chosen)
        return;
    std::string folder = *chosen;
    // A path in which a variable was put stays as it is; one without a substitution is made
    // relative to the project folder.
    if (model_.Variables().SubstituteVariables(folder) == 0)
        folder = PathMakeRelative(folder, projectDir);
    std::replace(folder.begin(), folder.end(), '/', '\\');
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    const std::string& text = form_->Text(field);
    form_->SetText(field, text.empty() ? folder : text + "; " + folder);
}

} // namespace qor
