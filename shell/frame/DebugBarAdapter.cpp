// The Wyx debug bar behind DebugBarIf; see DebugBarAdapter.h.
#include "shell/frame/DebugBarAdapter.h"

#include "debug/wyx/WyxBreakpointStore.h"
#include "debug/wyx/WyxCoreSlot.h"
#include "debug/wyx/WyxProgram.h"
#include "debugviews/DebugBarModel.h"
#include "debugviews/SourceLocations.h"

namespace qor {

// Until Attach has filled parts_, each query gives a neutral answer instead of reaching for the
// bar.
int DebugBarAdapter::RunState() const {
    return parts_ ? parts_->bar.GetRunState() : 0;
}

int DebugBarAdapter::SelectedWyxCore() const {
    return parts_ ? parts_->bar.SelectedWyxCore() : -1;
}

int DebugBarAdapter::WyxCoreState(int slot) const {
    // Valid slots run from 0 to SlotCount - 1. The test also catches the -1 that SelectedWyxCore
    // gives before Attach, so SelectedWyxProgram can pass its result on unchecked and get an empty
    // name.
    if (!parts_ || slot < 0 || slot >= wyx::WyxBreakpointStore::SlotCount)
        return 0;
    return parts_->bar.Store().Slot(slot).State();
}

std::string DebugBarAdapter::WyxCoreProgram(int slot) const {
    if (!parts_ || slot < 0 || slot >= wyx::WyxBreakpointStore::SlotCount)
        return {};
    // A slot may have no program; the null pointer becomes an empty name.
    const wyx::WyxProgram* program = parts_->bar.Store().Slot(slot).Program();
    return program ? program->Name() : std::string();
}

std::string DebugBarAdapter::SelectedWyxProgram() const {
    return WyxCoreProgram(SelectedWyxCore());
}

bool DebugBarAdapter::CheckUserAbort(bool quiet) {
    return parts_ && parts_->bar.CheckUserAbort(quiet);
}

bool DebugBarAdapter::ResolveSourceLocation(const std::string& file, int32_t line, BreakpointLocation& location) {
    if (!parts_)
        return false;
    // Added with |= so that the options the caller has set stay in force. Before Attach the
    // function returns above, leaving the location untouched.
    location.options |= LocationOption::LetUserChoose;
    SourceLocationResolver resolver({parts_->shell, parts_->build, parts_->symbols, *this});
    return resolver.ResolveSourceLocation(location, file, line, false);
}

} // namespace qor
