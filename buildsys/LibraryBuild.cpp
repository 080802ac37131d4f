// Library builds: every assembler source of the project is assembled once per variant, each time
// for the variant's own chip with only that variant's code switched on, and the modules go into
// one text library under their variant conditions. A library with any failed source is not
// written, and the old one is deleted, so that no link takes a library that does not match its
// sources.
#include "asm/AssembleFile.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/BuildHost.h"
#include "buildsys/BuildLog.h"
#include "buildsys/CVariant.h"
#include "buildsys/SourceLineReader.h"
#include "common/AsmSourcefile.h"
#include "common/MacroIdentifier.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "tools/docs/CommentDoc.h"
#include "tools/docs/LibraryDocumentation.h"

namespace qor {
namespace {

// Compares identity, not content: a copy of the generic chip would not count as generic. Chips are
// therefore passed on by pointer or reference to the shared object.
bool IsGeneric(const CpuClass& chip) {
    return &chip == &CpuClass::Generic();
}

} // namespace

void CVariant::BuildOutput(const std::string& line) {
    if (messageTarget_)
        messageTarget_->AppendBuildLine(line);
}

// Runs each source through BuildLibrarySource, which adds its modules to library_ by way of
// AssembleVariant, and writes the file only after all of them succeeded. With a source path just
// that source is assembled and no file is written or deleted.
bool CVariant::BuildLibrary(BuildLog* messageTarget, const std::string& sourcePath, const LibraryBuildHooks& hooks) {
    const ProjectConfiguration& config = host_.Configuration().Values();
    messageTarget_ = messageTarget;
    currentLine_ = -1;
    lines_ = nullptr;
    // The hook may be missing or return null; a plain CommentDoc then takes its place, so the
    // documentation step below can dereference the pointer.
    commentDoc_ = hooks.makeCommentDoc ? hooks.makeCommentDoc() : nullptr;
    if (!commentDoc_)
        commentDoc_ = std::make_unique<CommentDoc>();
    // The cache is shared by all AssembleVariant calls of one build. Clearing it here keeps what
    // an earlier build read out of this one.
    readCache_.Clear();
    library_.Start(config.LibraryMode >= 2, static_cast<uint16_t>(config.LibraryVersion & 0xFFFF));

    bool failed = false;
    // A single file with an extension other than "s" is not assembled and counts as a success.
    if (!sourcePath.empty()) {
        if (PathExtension(sourcePath) == "s")
            failed = !BuildLibrarySource(sourcePath);
    } else {
        const ProjectFileList& files = host_.Configuration().Files();
        // A failed source does not end the loop, so one build shows the messages of all sources.
        for (size_t i = 0; i < files.Size(); ++i)
            if (files[i].kind == FileKind::KyvSource && !files[i].ignored && !BuildLibrarySource(files[i].path))
                failed = true;
    }

    currentLine_ = -1;
    lines_ = nullptr;
    // One source (Compile Current File) shows its messages; the library keeps every module of
    // the last build, which a library of that one source would lose.
    if (!sourcePath.empty())
        return !failed;
    const std::string libraryPath = host_.Configuration().OutputImagePath();
    // This comes before WriteTo because library_ may by now hold modules of the sources that did
    // succeed, and such a partial library must not reach the disk.
    if (failed) {
        ReportError(PathMakeRelative(libraryPath, host_.Configuration().OutputFolder()) +
                    ": Errors found, library file not created");
        RemoveLibraryFile(libraryPath);
        return false;
    }
    if (!library_.WriteTo(libraryPath)) {
        ReportError(libraryPath + ": Could not create library file");
        return false;
    }

    // The documentation is made only once the library is on disk. Its messages are shown but do
    // not change the result.
    std::vector<std::string> docMessages;
    WriteLibraryDocumentation(*commentDoc_, host_.Configuration().OutputFolder(), libraryPath, docMessages);
    for (const std::string& message : docMessages)
        BuildOutput(message);
    if (hooks.documentationWritten)
        hooks.documentationWritten();
    return true;
}

// Works in two passes. The first rewrites the variant lines in place as conditional assembly with
// every branch off and records them; the second switches on one branch at a time and assembles the
// whole text. Two variants become "$if 0", "$elsif 0", "$endif"; the first run then sees "$if 1",
// "$elsif 0" and the second "$if 0", "$elsif 1". Lines are replaced, never inserted or removed, so
// line numbers still match the file.
bool CVariant::BuildLibrarySource(const std::string& path) {
    std::vector<std::string> lines;
    fileName_ = path;
    lines_ = nullptr;
    currentLine_ = -1;
    if (!ReadSourceFileLines(path, lines)) {
        ReportError(path + ": Could not read file");
        return false;
    }
    lines_ = &lines;
    // Reports after this source must not reach for its lines.
    struct LinesInUse {
        // Refers to the member itself, so the destructor clears it on every way out of the
        // function. The vector is declared earlier and therefore outlives this guard.
        std::vector<std::string>*& slot;
        ~LinesInUse() { slot = nullptr; }
    } inUse{lines_};

    bool failed = false;
    BlockState block;
    std::vector<RecordedVariant> variants;
    std::string asWritten;
    for (size_t i = 0; i < lines.size(); ++i) {
        const VariantDirective directive = ClassifyVariantLine(lines[i], asWritten);
        // Such a source stays out of the library: nothing of it is assembled, and that is no
        // failure.
        if (directive == VariantDirective::NoLib)
            return true;
        currentLine_ = static_cast<int>(i);
        if (directive == VariantDirective::EndVariant) {
            if (!block.open) {
                ReportWarning("$ENDVARIANT without matching $VARIANT");
                lines[i] = ";";
            } else {
                lines[i] = "$endif";
            }
            block.open = false;
            // Set for an unmatched $ENDVARIANT too, so any $VARIANT after it is an error. A source
            // can hold only one variant block.
            block.endSeen = true;
            block.variantsInBlock = 0;
            continue;
        }
        if (directive != VariantDirective::Variant)
            continue;
        // The default has to be the last variant, because it becomes the "$else" of the chain and
        // no "$elsif" may follow that.
        if (block.endSeen || block.defaultSeen) {
            ReportError(block.endSeen ? "$VARIANT after $ENDVARIANT" : "$VARIANT after $VARIANT <default>");
            failed = true;
            break;
        }
        const VariantLine parsed = ParseVariantLine(lines[i]);
        // The generic chip is matched by name here and does not go through the chip lookup.
        const bool genericChip = StrEqualNoCase(parsed.chip, "QOR_GENERIC");
        const CpuClass* chip = genericChip ? &CpuClass::Generic() : LookupChipModel(parsed.chip);
        if (!chip) {
            ReportError(parsed.chip + ": Cannot find target profile");
            failed = true;
            break;
        }
        // The first variant must open the chain with "$if"; the later ones continue it with
        // "$elsif" or "$else".
        const bool first = block.variantsInBlock == 0;
        RecordedVariant variant{i, first ? VariantKind::First : VariantKind::Later, parsed.condition, chip};
        if (StrEqualNoCase(parsed.condition, "<default>")) {
            if (!genericChip)
                ReportWarning("Using QOR_GENERIC CPU for <default> $variant");
            // The default is assembled for the generic chip, whatever chip its line names; a
            // different name only brings the warning.
            variant.chip = &CpuClass::Generic();
            variant.kind = VariantKind::Default;
            variant.condition = "<default>";
            block.defaultSeen = true;
            lines[i] = first ? "$if 0" : "$else";
        } else {
            // A bad expression marks the source as failed but the scan goes on, so that further
            // bad lines are reported in the same run.
            if (!CheckVariantExpression(parsed.chip, parsed.condition))
                failed = true;
            std::erase(variant.condition, ' ');
            lines[i] = first ? "$if 0" : "$elsif 0";
        }
        variants.push_back(std::move(variant));
        ++block.variantsInBlock;
        block.open = true;
    }
    if (!failed && block.open) {
        ReportError("Missing $ENDVARIANT");
        failed = true;
    }
    if (failed)
        return false;

    currentLine_ = -1;
    BuildOutput("Compiling " + QuoteIfContainsSpace(PathMakeRelative(path, host_.Configuration().ProjectFolder())));
    lines.push_back("\tEND");
    // A source without variants is assembled once, for the generic chip and with an empty
    // condition.
    if (variants.empty())
        return AssembleVariant(path, lines, CpuClass::Generic(), std::string());

    const int32_t libraryMode = host_.Configuration().Values().LibraryMode;
    bool ok = true;
    for (const RecordedVariant& variant : variants) {
        // Variants of this family need library mode 2 or higher. In lower modes they are passed
        // over without a message and without failing the source.
        if (variant.chip->familyCode == FamilyCodeCxxx && libraryMode < 2)
            continue;
        std::string& line = lines[variant.line];
        const std::string placeholder = line;
        // The default's line is left alone: as the "$else" behind other variants it is on exactly
        // when all of them are off, which is how the first pass left them.
        if (variant.kind != VariantKind::Default)
            line = variant.kind == VariantKind::First ? "$if 1" : "$elsif 1";
        BuildOutput("Variant: " + variant.condition);
        if (!AssembleVariant(path, lines, *variant.chip, variant.condition))
            ok = false;
        // Switches the branch off again. Without this the next variant would be assembled with two
        // branches set to 1, and the earlier one would win.
        line = placeholder;
    }
    return ok;
}

// Builds the predefined symbols for one variant, so sources can test the chip they are assembled
// for. The user's own definitions come last. The library version is cut to 16 bits, as in the
// library's header: 0x12345 gives 0x2345.
std::vector<std::string> CVariant::VariantSymbols(const CpuClass& chip) const {
    const ProjectConfiguration& config = host_.Configuration().Values();
    std::vector<std::string> symbols{
        MakeMacroIdentifier(chip.name + " INTRAM"),
        "_TARGET_IC=" + HexString4(static_cast<uint32_t>(chip.chipId)),
        std::string("_TARGET_CLASS_").append(chip.GetFamilyName()),
        "_TARGET_FLAGS=" + HexString4(chip.flags & 0xFFFF),
        "_QORLAN_VERSION=" + HexToString(host_.IdeVersionBcd()),
    };
    if (const uint16_t word = AppVersionWord(config.FirmwareVersion); word != 0)
        symbols.push_back("_QORLAN_APP_VERSION_INT=" + HexToString(word));
    if (config.LibraryMode != 0)
        symbols.push_back("_QORLAN_LIBRARY_BUILD=0x" +
                          HexToString(static_cast<uint32_t>(config.LibraryVersion) & 0xFFFF));
    symbols.insert(symbols.end(), userDefinitions_.begin(), userDefinitions_.end());
    return symbols;
}

// Assembles the prepared text from memory, not from the file, since only the text holds the
// switched branches; the path just names the source. On success the object text becomes one module
// of library_.
bool CVariant::AssembleVariant(const std::string& path, const std::vector<std::string>& lines, const CpuClass& chip,
                               const std::string& condition) {
    const ProjectConfiguration& config = host_.Configuration().Values();
    AssembleRequest request;
    request.sourcePath = path;
    AssembleSettings& settings = request.settings;
    settings.target.cpu = &chip;
    settings.genericTarget = IsGeneric(chip);
    settings.warningLevel = config.AsmWarningLevel;
    settings.buildDefines = VariantSymbols(chip);
    settings.objectRecordFormat = config.LibraryMode;
    settings.variantCondition = condition;

    // A fresh directory for each run, so symbols of one variant do not meet those of another; only
    // the read cache is shared.
    ProgramSymbolDirectory directory;
    AsmSourcefile source;
    source.SetFromStringArray(lines);
    const KyvAssemblyResults assembly = AssembleInMemory(host_.Environment(), directory, readCache_, request, source);

    const bool failed = assembly.errors + assembly.extraErrors != 0;
    const DiagnosticLines& messages = assembly.diagnostics;
    // Messages appear only when there is an error or warning, and the last diagnostic line is left
    // out. Writing the test as i + 1 keeps an empty list from wrapping below zero.
    if (failed || assembly.warnings != 0)
        for (size_t i = 0; i + 1 < messages.Count(); ++i)
            BuildOutput(messages[i]);
    if (failed)
        return false;

    const PackedLines& objectText = assembly.objectText;
    // Object text of at most two lines adds no module, yet the variant counts as assembled.
    if (objectText.Count() <= 2)
        return true;
    const std::vector<std::string> objectLines(objectText.begin(), objectText.end());
    // Variants for other chips add no documentation. What is parsed is the text with this
    // variant's branch switched on.
    if (commentDoc_ && (IsGeneric(chip) || chip.familyCode == FamilyCodeCxxx)) {
        std::vector<std::string> docMessages;
        if (!commentDoc_->ParseSourceFile(docMessages, path, lines))
            for (const std::string& message : docMessages)
                BuildOutput(message);
    }
    library_.AddModule(objectLines);
    return true;
}

} // namespace qor
