// The assemble step. Outputs go to the configuration's output folder; a listing or object whose
// path would be the source itself is refused, so the build never overwrites a source with
// generated text.
#include "asm/AssembleFile.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/RemoveFile.h"
#include "common/ReplacingFile.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace qor {
namespace {

constexpr std::string_view DisableRcallDefine = "_QORLAN_BUILD_C_DISABLE_RCALL_";

// The C-call policy from the build symbols: not defined 0, defined without a value 1, else the
// value read as a decimal number (text that is no number gives 0).
int32_t CCallPolicy(const std::vector<std::string>& defines) {
    for (const std::string& define : defines) {
        const size_t equals = define.find('=');
        if (std::string_view(define).substr(0, equals) != DisableRcallDefine)
            continue;
        if (equals == std::string::npos || equals + 1 == define.size())
            return 1;
        int32_t value = 0;
        for (size_t i = equals + 1; i < define.size(); ++i) {
            const char c = define[i];
            if (c < '0' || c > '9')
                return 0;
            value = static_cast<int32_t>(static_cast<uint32_t>(value) * 10u + static_cast<uint32_t>(c - '0'));
        }
        return value;
    }
    return 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(PathToFileSystem(a), PathToFileSystem(b), ec))
        return true;
    const auto ca = std::filesystem::weakly_canonical(PathToFileSystem(a), ec);
    if (ec)
        return false;
    const auto cb = std::filesystem::weakly_canonical(PathToFileSystem(b), ec);
    return !ec && ca == cb;
}

} // namespace

std::string ListingPathFor(const BuildEnvironment& environment, const std::string& sourcePath) {
    return PathWithoutExtension(environment.OutputPathFor(sourcePath)) + ".lis";
}

std::string ObjectPathFor(const BuildEnvironment& environment, const std::string& sourcePath) {
    return PathWithoutExtension(environment.OutputPathFor(sourcePath)) + ".o";
}

void KyvAssemblerDeleter::operator()(CAsm16* assembler) const noexcept {
    delete assembler;
}

KyvAssemblerPtr MakeAssembler(BuildEnvironment& environment, ProgramSymbolDirectory& directory,
                              SequentialReadCache& readCache, const AssembleRequest& request) {
    const AssembleSettings& settings = request.settings;
    KyvAssemblerPtr assembler(new CAsm16(environment, directory, settings.target, environment.optionWord, readCache));
    Asm16Options& options = assembler->options;
    const std::string& path = request.sourcePath;
    const size_t slash = path.find_last_of("/\\");
    options.sourceFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    options.sourceFileName = slash == std::string::npos ? path : path.substr(slash + 1);
    options.outputFolder = environment.outputFolder;
    if (settings.relocatable >= 0)
        options.relocatable = settings.relocatable != 0;
    if (settings.genericTarget) {
        options.genericTarget = true;
        assembler->LoadKeywordTables();
    }
    if (request.compilerOutput) {
        options.cCallPolicy = CCallPolicy(settings.buildDefines);
        options.warningLevel = 0;
        options.debugLinesInObject = settings.debugInfo;
    } else {
        options.autoDebugRecords = settings.debugInfo;
        options.warningLevel = settings.warningLevel;
        options.buildDefines = settings.buildDefines;
    }
    options.traceEnabled = settings.trace;
    options.compilerOutput = request.compilerOutput;
    options.jumpFix = request.compilerOutput ? 1 : 0;
    options.registerTracking = settings.registerTracking;
    options.objectRecordFormat = settings.objectRecordFormat;
    options.variantCondition = settings.variantCondition;
    return assembler;
}

bool LoadAssemblySource(const AssembleRequest& request, AsmSourcefile& source) {
    if (request.sourceLines) {
        for (const std::string& line : *request.sourceLines)
            source.AddLine(line);
    } else if (!source.Load(PathToFileSystem(request.sourcePath))) {
        return false;
    }
    source.AddLine("\tEND");
    return true;
}

CAsm16::SourceLoader SameSourceLoader(const AssembleRequest& request) {
    if (request.sourceLines)
        return [&request](AsmSourcefile& again) { return LoadAssemblySource(request, again); };
    const std::string path = PathToFileSystem(request.sourcePath);
    FileStatus first;
    const bool known = GetFileStatus(path, first);
    return [&request, path, first, known](AsmSourcefile& again) {
        FileStatus now;
        if (!known || !GetFileStatus(path, now) || now.size != first.size ||
            now.modifiedTimeNs != first.modifiedTimeNs || now.inode != first.inode || now.device != first.device)
            return false;
        return LoadAssemblySource(request, again);
    };
}

KyvAssemblyResults AssembleInMemory(BuildEnvironment& environment, ProgramSymbolDirectory& directory,
                                    SequentialReadCache& readCache, const AssembleRequest& request,
                                    AsmSourcefile& source, bool keepExpandedSource) {
    const KyvAssemblerPtr assembler = MakeAssembler(environment, directory, readCache, request);
    assembler->Build(source);
    return assembler->TakeResults(keepExpandedSource);
}

AssembleOutcome AssembleFile(BuildEnvironment& environment, ProgramSymbolDirectory& directory,
                             SequentialReadCache& readCache, const AssembleRequest& request, DiagnosticLines& log,
                             bool& errorFlag) {
    AssembleOutcome outcome;
    const bool compilerOutput = request.compilerOutput;
    const std::string& sourcePath = request.sourcePath;
    if (compilerOutput && errorFlag)
        return outcome;

    // Reached through the pointer only: the assembler is freed before the log is written.
    KyvAssemblerPtr assembler = MakeAssembler(environment, directory, readCache, request);
    KyvAssemblerParts& parts = assembler->Parts();
    AsmSourcefile source;
    const CAsm16::SourceLoader reload = SameSourceLoader(request);
    if (!LoadAssemblySource(request, source)) {
        environment.ShowMessage("Cannot open assembly source file");
        log.Add("!E " + sourcePath + "(1) Cannot open assembly source file");
        errorFlag = true;
        return outcome;
    }
    outcome.sourceRead = true;
    outcome.listingPath = ListingPathFor(environment, sourcePath);
    const std::string objectPath = ObjectPathFor(environment, sourcePath);
    const bool replacesSource = SameFile(outcome.listingPath, sourcePath) || SameFile(objectPath, sourcePath);

    // The listing goes into its file while the assembly makes it, instead of being held whole
    // until the end. A listing that cannot be written is still made: the assembly's other
    // results stand.
    KyvListing& listing = *parts.listing;
    ReplacingFile listingFile;
    bool listingWritten = true;
    if (!replacesSource) {
        listingWritten = listingFile.Open(PathToFileSystem(outcome.listingPath));
        if (listingWritten)
            listing.SetSink(&listingFile);
    }

    directory.Clear();
    // The assembly uses the source up as it reads it, so that the source and the expanded source
    // are not both held whole, and loads it anew for a run that jump fixing repeats; the source
    // is left empty.
    assembler->Build(source, reload);
    if (listingFile.IsOpen()) {
        listing.HandOnRest();
        listingWritten = listingFile.Commit();
    }

    KyvDiagnostics& reporter = *parts.reporter;
    outcome.errors = reporter.ErrorCount();
    outcome.warnings = reporter.WarningCount();
    outcome.extraErrors = reporter.ExtraErrorCount();
    const bool failed = outcome.errors + outcome.extraErrors != 0;
    const bool reported = outcome.errors + outcome.warnings + outcome.extraErrors != 0;

    if (reported && compilerOutput && outcome.errors > 0) {
        environment.ShowMessage(IntToString(outcome.errors) +
                                " Errors found\nNote: assembly errors - please check target\n"
                                "Assembly listing will be displayed");
        log.Add("!E " + outcome.listingPath + "(1) Assembly errors");
    }
    if (request.checkOnly)
        directory.Clear();

    bool objectFailed = false;
    if (!replacesSource) {
        if (!failed && !request.checkOnly) {
            if (parts.objectWriter->WriteFile(PathToFileSystem(objectPath)))
                outcome.objectPath = objectPath;
            else
                objectFailed = true;
        } else {
            RemoveFileIfPresent(objectPath);
        }
    }

    // The log takes every diagnostic line but the totals: the assembler (its expanded source and
    // line tables, the most an assembly holds) is freed first, so that a source warning on most
    // of its lines does not hold both at once.
    DiagnosticLines diagnostics = reporter.TakeLines();
    assembler.reset();
    if (!diagnostics.Empty()) {
        outcome.totalsLine = diagnostics.Last();
        diagnostics.DropLast();
    }
    if (reported) {
        if (log.Empty()) {
            log = std::move(diagnostics);
        } else {
            for (std::string_view line : diagnostics)
                log.Add(line);
        }
        if (failed)
            errorFlag = true;
    }

    if (replacesSource) {
        log.Add("!E " + sourcePath + "(1) Output file would replace the source file");
        errorFlag = true;
        return outcome;
    }
    if (!listingWritten) {
        log.Add("!E " + outcome.listingPath + "(1) Cannot write listing file");
        errorFlag = true;
    }
    if (objectFailed) {
        log.Add("!E " + objectPath + "(1) Cannot write object file");
        errorFlag = true;
    }
    return outcome;
}

} // namespace qor
