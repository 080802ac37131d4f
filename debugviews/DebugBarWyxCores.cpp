// The Wyx cores' run control on the debug bar; see DebugBarWyxCores.h.
#include "debugviews/DebugBarWyxCores.h"

#include "debugviews/WyxSlotLines.h"

namespace qor {

// The run control gets this object as its view, and the hooks below capture `this`, so the object
// has to stay at the same address while they are set.
DebugBarWyxCores::DebugBarWyxCores(DebugBarModel& bar, PromptIf& prompt)
    : bar_(bar), control_(bar.Store(), *this, prompt) {
    bar_.SetWyxControl(&control_);
    if (!bar_.Hooks().updateWyxCoreStates)
        bar_.Hooks().updateWyxCoreStates = [this] { control_.UpdateWyxCoreStates(); };
    bar_.Hooks().wyxProgramChosen = [this](int entry) { ProgramChosen(entry); };
}

DebugBarWyxCores::~DebugBarWyxCores() {
    // The bar is detached only if it still points to this object's control; one that has been set
    // since stays in place.
    if (bar_.WyxControl() == &control_)
        bar_.SetWyxControl(nullptr);
    bar_.Hooks().wyxProgramChosen = nullptr;
}

// The model is switched first, then the combo is made to show the same slot.
void DebugBarWyxCores::SelectSlot(int slot) {
    bar_.SelectWyxCore(slot);
    bar_.View().SelectListEntry(CoreCombo, slot);
}

void DebugBarWyxCores::FillWyxCoreCombo() {
    if (bar_.Hooks().fillWyxCoreCombo)
        bar_.Hooks().fillWyxCoreCombo();
}

void DebugBarWyxCores::SetProgramEntries(const std::vector<std::string>& entries) {
    programs_ = entries;
    // An index into the old list would name a different program in the new one, so the choice is
    // dropped until an entry is selected again.
    selectedProgram_ = -1;
    bar_.View().SetListEntries(ProgramCombo, entries);
}

// An entry outside the list becomes -1, for the combo as well. With three programs 0 to 2 are
// kept, while 3 or -5 selects nothing.
void DebugBarWyxCores::SelectProgramEntry(int entry) {
    selectedProgram_ = entry >= 0 && static_cast<size_t>(entry) < programs_.size() ? entry : -1;
    bar_.View().SelectListEntry(ProgramCombo, selectedProgram_);
}

// The combo already shows the entry; only the program the commands take follows it.
void DebugBarWyxCores::ProgramChosen(int entry) {
    // The same range check as in SelectProgramEntry, which is what lets ProgramComboText index
    // `programs_` without a check of its own.
    selectedProgram_ = entry >= 0 && static_cast<size_t>(entry) < programs_.size() ? entry : -1;
}

// The text comes from the stored list and not from the combo, so it does not depend on what the
// window shows.
std::string DebugBarWyxCores::ProgramComboText() const {
    return selectedProgram_ >= 0 ? programs_[static_cast<size_t>(selectedProgram_)] : std::string();
}

// A poll that is already armed is left alone instead of being started a second time.
void DebugBarWyxCores::StartPoll() {
    if (!bar_.PollArmed())
        bar_.StartPoll();
}

void DebugBarWyxCores::RefreshWatch() {
    if (bar_.Hooks().refreshWatch)
        bar_.Hooks().refreshWatch();
}

void DebugBarWyxCores::HideHoverTip() {
    if (bar_.Hooks().hideHoverTip)
        bar_.Hooks().hideHoverTip();
}

// Without a hook the answer is false, as if no listing were active.
bool DebugBarWyxCores::ActiveViewIsListing() const {
    return hooks_.activeViewIsListing && hooks_.activeViewIsListing();
}

void DebugBarWyxCores::ToggleSourceListing(int32_t lineIndex) {
    if (hooks_.toggleSourceListing)
        hooks_.toggleSourceListing(lineIndex);
}

bool DebugBarWyxCores::OpenSource(const std::string& file) {
    return hooks_.openSource && hooks_.openSource(file);
}

void DebugBarWyxCores::ShowExecutionLine(int32_t line) {
    if (hooks_.showExecutionLine)
        hooks_.showExecutionLine(line);
}

void DebugBarWyxCores::RefreshWyxBreakpointMarkers() {
    if (hooks_.refreshWyxBreakpointMarkers)
        hooks_.refreshWyxBreakpointMarkers();
}

bool DebugBarWyxCores::LoadProjectWyxProgram() {
    return hooks_.loadProjectWyxProgram && hooks_.loadProjectWyxProgram();
}

// Here a missing hook counts as success, the reverse of OpenSource and LoadProjectWyxProgram,
// which answer false without theirs.
bool DebugBarWyxCores::ShowProjectWyxLocation() {
    return !hooks_.showProjectWyxLocation || hooks_.showProjectWyxLocation();
}

void DebugBarWyxCores::RefreshDebugViews(bool rebuildCallStack) {
    if (bar_.Hooks().refreshDebugViews)
        bar_.Hooks().refreshDebugViews(rebuildCallStack);
}

bool DebugBarWyxCores::IsWyxProgramSource(const std::string& file) const {
    return bar_.Store().FindProgramByFile(file) != nullptr;
}

// The program is looked up by name on each call, so one no longer in the store gives false.
// `program` is written only on success.
bool DebugBarWyxCores::FindSelectedWyxProgram(WyxProgramImage& program) const {
    const wyx::WyxProgram* selected = bar_.Store().FindProgram(ProgramComboText());
    if (selected == nullptr)
        return false;
    program.name = selected->Name();
    program.start = selected->start;
    program.length = selected->length;
    return true;
}

// Where the core stands: the file of the line (an included file, or the program's own when the
// line is not known).
bool DebugBarWyxCores::SelectedSlotPosition(WyxSlotPosition& position) const {
    const int index = SelectedSlot();
    // An index outside the slots is refused before the store is asked, and `position` then keeps
    // its old contents.
    if (index < 0 || index >= wyx::WyxBreakpointStore::SlotCount)
        return false;
    const wyx::WyxCoreSlot& slot = bar_.Store().Slot(index);
    // Everything is reset first, so a slot without a program does not keep the name and file of an
    // earlier query. Its lines are still filled in from the registers.
    position = WyxSlotPosition{};
    if (const wyx::WyxProgram* program = slot.Program()) {
        position.program = program->Name();
        position.sourceFile = slot.registers.sourceFile.empty() ? program->sourceFile : slot.registers.sourceFile;
    }
    position.listingLine = EditorLineOfListing(slot.registers.listingLine);
    position.sourceLine = KnownLine(slot.registers.sourceLine);
    return true;
}

void DebugBarWyxCores::AttachLoadedProgram(int slot, const std::string& program) {
    // A name the store does not know is ignored, and the slot keeps what it had.
    if (wyx::WyxProgram* loaded = bar_.Store().FindProgram(program))
        control_.AttachLoadedProgram(slot, *loaded);
}

} // namespace qor
