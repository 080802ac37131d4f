// The assemble step of the build. Which configuration value reaches which assembler setting is
// decided here; what the assembler does with them, and the listing and object files, are
// AssembleFile's.
#include "buildsys/AssembleStep.h"

#include "asm/base/BuildEnvironment.h"
#include "buildsys/BuildHost.h"
#include "buildsys/CVariant.h"
#include "buildsys/SourceLineReader.h"
#include "common/Paths.h"

#include <filesystem>
#include <system_error>

namespace qor {

AssembleSettings AssembleSettingsFor(const BuildHost& host, const AssembleStepTarget& target, bool compilerOutput) {
    const ProjectConfiguration& config = host.Configuration().Values();
    const BuildKind kind = host.Configuration().Kind();
    AssembleSettings settings;
    settings.target = target.profile;
    settings.warningLevel = config.AsmWarningLevel;
    settings.debugInfo = kind != BuildKind::Release;
    settings.trace = kind == BuildKind::DebugTrace;
    // The extra listing of compiler output follows the first [OPTIMIZE] value.
    settings.registerTracking = compilerOutput && config.OptimizeMode != 0;
    // For compiler output the symbols only carry the RCALL limit; they are not predefined.
    if (compilerOutput)
        host.Defines().ToStringArray(settings.buildDefines);
    return settings;
}

AssembleOutcome RunAssembleStep(BuildHost& host, ProgramSymbolDirectory& directory, SequentialReadCache& readCache,
                                const AssembleStepRequest& request, const AssembleStepTarget& target,
                                const std::vector<std::string>& userDefinitions, bool& errorFlag) {
    if (request.compilerOutput && errorFlag)
        return {};
    BuildEnvironment& environment = host.Environment();
    AssembleRequest assemble;
    assemble.sourcePath = request.sourcePath;
    assemble.compilerOutput = request.compilerOutput;
    assemble.checkOnly = request.checkOnly;
    assemble.settings = AssembleSettingsFor(host, target, request.compilerOutput);
    assemble.sourceLines = request.sourceLines;

    std::vector<std::string> lines;
    if (!request.compilerOutput) {
        const bool haveLines =
            request.sourceLines ? (lines = *request.sourceLines, true) : ReadSourceFileLines(request.sourcePath, lines);
        // An unreadable source is left to AssembleFile, which reports it.
        if (haveLines) {
            CVariant variant(host, &host.Log(), userDefinitions);
            if (!variant.FixSrc(request.sourcePath, lines, &host.Log())) {
                std::error_code ignored;
                std::filesystem::remove(PathToFileSystem(ObjectPathFor(environment, request.sourcePath)), ignored);
                return {};
            }
            // The generic chip of a default variant stands for no chip: no chip symbols.
            TargetProfile chosen;
            const TargetProfile* symbols = target.symbols;
            if (const CpuClass* chip = variant.SelectedChip()) {
                symbols = nullptr;
                if (chip != &CpuClass::Generic()) {
                    chosen = ChipTargetProfile(*chip);
                    symbols = &chosen;
                }
            }
            host.FillDefines(symbols, userDefinitions);
            host.Defines().ToStringArray(assemble.settings.buildDefines);
            if (variant.HadVariants())
                host.Defines().WriteToLog(host.Log());
            assemble.sourceLines = &lines;
        }
    }

    const std::string listingPath = ListingPathFor(environment, request.sourcePath);
    if (!host.Documents().FindDocument(listingPath).empty())
        host.Documents().CloseDocument(listingPath);
    DiagnosticLines log;
    AssembleOutcome outcome = AssembleFile(environment, directory, readCache, assemble, log, errorFlag);
    for (std::string_view line : log)
        host.Log().AppendBuildLine(line);
    if (request.compilerOutput && outcome.errors > 0)
        host.Documents().OpenDocument(outcome.listingPath);
    return outcome;
}

} // namespace qor
