// Source and listing positions resolved to code, through the project's line tables or the
// program symbol directory.
#include "debugviews/SourceLocations.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "common/TextHelpers.h"
#include "debug/views/DebugBarIf.h"
#include "debugviews/BuildHooksIf.h"
#include "debugviews/IShell.h"
#include "debugviews/ShellViewIf.h"

namespace qor {

// The request goes into the location before the lookup, so a project lookup that finds nothing
// still leaves the asked file, line and view kind there. The address is not reset here: that
// failure leaves it as the caller passed it.
bool SourceLocationResolver::ResolveSourceLocation(SourceLocation& location, const std::string& file, int32_t line,
                                                   bool isListing) {
    location.line = line;
    location.fileName = file;
    location.isListing = isListing;
    if (services_.shell.Modes().projectMode)
        return ResolveThroughProject(location, file, line, isListing);
    return ResolveThroughSymbols(location, file, line, isListing);
}

bool SourceLocationResolver::ResolveViewLocation(SourceLocation& location, const ShellViewIf* view, int32_t line) {
    if (view == nullptr)
        return false;
    if (line == -1)
        line = view->CaretLine();
    return ResolveSourceLocation(location, view->DocumentPath(), line, view->IsListing());
}

// The result points into `locations` and lasts only as long as that list; of several matches the
// first wins.
const CodeLocation* SourceLocationResolver::InSelectedWyxProgram(const SourceLocationList& locations) const {
    const DebugBarIf& bar = services_.debugBar;
    const int slot = bar.SelectedWyxCore();
    if (slot < 0)
        return nullptr;
    const int state = bar.WyxCoreState(slot);
    // A state outside 1 to LastProgramLoadedState counts as no program loaded, and the core's
    // program name is then not asked for.
    if (state < 1 || state > DebugBarIf::LastProgramLoadedState)
        return nullptr;
    const std::string program = bar.WyxCoreProgram(slot);
    for (size_t i = 0; i < locations.Count(); ++i) {
        if (StrEqualNoCase(locations[i].moduleName, program))
            return &locations[i];
    }
    return nullptr;
}

bool SourceLocationResolver::ResolveThroughProject(SourceLocation& location, const std::string& file, int32_t line,
                                                   bool isListing) {
    location.projectMode = true;
    SourceLocationList locations;
    services_.build.ResolveSourceLine(file, line, isListing, locations);
    if (locations.Count() == 0)
        return false;

    // A single location is taken whatever the options say; they matter only from two on.
    const CodeLocation* taken = &locations[0];
    bool result = true;
    if (locations.Count() > 1) {
        taken = nullptr;
        if (location.options & LocationOption::PreferSelectedWyx)
            taken = InSelectedWyxProgram(locations);
        // The chooser opens only when the selected core settled nothing, and its index is checked
        // against the list before use.
        if (taken == nullptr && (location.options & LocationOption::LetUserChoose)) {
            size_t chosen = 0;
            if (services_.shell.ChooseLocation(locations, chosen) && chosen < locations.Count())
                taken = &locations[chosen];
        }
        // With two locations, no match and a cancelled choice, TakeFirst fills in locations[0] but
        // the answer is false; without it the method leaves before Set.
        if (taken == nullptr) {
            if (!(location.options & LocationOption::TakeFirst))
                return false;
            taken = &locations[0];
            result = false;
        }
    }

    location.Set(static_cast<int32_t>(taken->address), taken->isWyx, taken->moduleName, taken->scopes);
    if (isListing) {
        // A listing line is itself the line-table key; its source is where the code came from.
        location.lineIndex = line;
        int32_t sourceLine = -1;
        location.fileName = services_.build.SourceOfAddress(line, sourceLine);
        // Without a source file the line becomes -1, so the listing's line number is not paired
        // with an empty name.
        location.line = location.fileName.empty() ? -1 : sourceLine;
    } else {
        location.lineIndex = services_.build.LineIndexToAddress(location.address, taken->moduleName);
    }
    return result;
}

bool SourceLocationResolver::ResolveThroughSymbols(SourceLocation& location, const std::string& file, int32_t line,
                                                   bool isListing) {
    const ProgramSymbolDirectory& symbols = services_.symbols;
    const int32_t lineIndex = isListing ? line : symbols.LineIndexOf(file, line, false);
    int32_t codeLine = lineIndex;
    bool isWyx = false;
    location.address = symbols.AddressAtLine(codeLine, isWyx);
    location.isWyx = isWyx;
    // Only a line that has code moves the index; a search that found none leaves it where it was asked.
    location.lineIndex = location.address >= 0 ? codeLine : lineIndex;
    if (isListing) {
        std::string sourceName;
        int32_t sourceLine = -1;
        // The lookup takes the index already moved, so the file belongs to the line whose code was
        // found.
        symbols.SourceLineAt(sourceName, location.lineIndex, sourceLine, false);
        location.fileName = sourceName;
    }
    return location.address >= 0;
}

} // namespace qor
