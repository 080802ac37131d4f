// Resolving a position of a source or listing view to the code it produced. In project mode
// the build's line tables answer; in stand-alone mode (one assembler program, no project) the
// program symbol directory of the last assembly does. The debug bar resolves breakpoints, run
// to cursor and step out with it; the watch list and the memory view resolve the caret line to
// the scope their expressions are evaluated in.
#pragma once
#include "buildsys/SourceLocationList.h"

#include <cstdint>
#include <string>

namespace qor {

class BuildHooksIf;
class DebugBarIf;
class IShell;
class ProgramSymbolDirectory;
class ShellViewIf;

struct SourceLocationServices {
    IShell& shell;                         // the mode, and the chooser among several locations
    BuildHooksIf& build;                   // project mode
    const ProgramSymbolDirectory& symbols; // stand-alone mode
    const DebugBarIf& debugBar;            // the program of the selected Wyx core
};

class SourceLocationResolver {
public:
    explicit SourceLocationResolver(const SourceLocationServices& services) : services_(services) {}

    // Fills `location` for a line of a source view, or of a listing view when `isListing`; the
    // caller sets location.options first. True when the line resolved to code.
    //
    // Project mode, several locations for one line: LocationOption::PreferSelectedWyx takes
    // the one in the program of the selected Wyx core (when a program is loaded there);
    // otherwise LetUserChoose asks the shell's chooser. A cancelled choice, or several
    // locations without LetUserChoose, fill the location with the first one when TakeFirst is
    // set and answer false all the same: the caller did not get the location it asked for.
    // Without TakeFirst they leave the address at -1.
    //
    // Stand-alone mode: a listing line without code moves on to the next line with code of the
    // same source line (lineIndex follows); the file is that line's source file.
    bool ResolveSourceLocation(SourceLocation& location, const std::string& file, int32_t line, bool isListing);

    // The same for a line of an editor view (-1: the caret's line); false without a view.
    bool ResolveViewLocation(SourceLocation& location, const ShellViewIf* view, int32_t line);

private:
    bool ResolveThroughProject(SourceLocation& location, const std::string& file, int32_t line, bool isListing);
    bool ResolveThroughSymbols(SourceLocation& location, const std::string& file, int32_t line, bool isListing);
    // The location of the selected Wyx core's program, when that core has one loaded; else null.
    const CodeLocation* InSelectedWyxProgram(const SourceLocationList& locations) const;

    SourceLocationServices services_;
};

} // namespace qor
