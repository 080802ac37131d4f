// The build driver's steps in their order. Every step reports through the build log and answers
// true or false; a failing step sets buildFailed and the driver decides what still runs: the
// remaining sources are still built, the link only when nothing failed, and the closing lines,
// the log file and the clean-up of stale outputs always.
#include "buildsys/BuildDriver.h"

#include "asm/AssembleFile.h"
#include "buildsys/AssembleStep.h"
#include "buildsys/BuildFileList.h"
#include "buildsys/BuildHost.h"
#include "buildsys/BuildLock.h"
#include "buildsys/BuildSettingsDigest.h"
#include "buildsys/CCompileStep.h"
#include "buildsys/ChipMemoryFacts.h"
#include "buildsys/DefinitionValue.h"
#include "buildsys/FirmwareImage.h"
#include "buildsys/ImageTraceMarker.h"
#include "buildsys/LinkOutputs.h"
#include "buildsys/LinkStep.h"
#include "buildsys/MapFileReader.h"
#include "buildsys/MemoryUsage.h"
#include "buildsys/SourceDocuments.h"
#include "buildsys/TextLibraryWriter.h"
#include "buildsys/TraceHeader.h"
#include "common/Folders.h"
#include "common/LineListFiles.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/RemoveFile.h"
#include "common/ReplacingFile.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "platform/FolderListings.h"
#include "project/UserVariablesFile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <system_error>

namespace qor {

namespace {

// The questions of EnsureDirectory as message boxes.
class FolderQuestions : public FolderPromptIf {
public:
    explicit FolderQuestions(PromptIf& prompt) : prompt_(prompt) {}
    bool AskYesNo(const std::string& text) override {
        return prompt_.MessageBox(text, "Qorlan", PromptButtons::YesNo, PromptIcon::Question) == PromptYes;
    }
    void ShowNotice(const std::string& text) override {
        prompt_.MessageBox(text, "Qorlan", PromptButtons::Ok, PromptIcon::Information);
    }

private:
    PromptIf& prompt_;
};

} // namespace

struct BuildDriver::Run {
    bool rebuild = false;
    bool binaryImageOnly = false;
    bool libraryMode = false;
    // Set once the log was emptied for this build: only then are outputs judged and removed.
    bool started = false;
    // The link failed, the map could not be read or the C tools could not run: the log ends
    // with the reason instead of the closing line.
    bool noClosingLine = false;
    // Why the build did not start (a document not saved, no output folder): the log ends with
    // it instead of a closing line that would count nothing.
    std::string notStarted;
    BuildLock lock;
    AssembleStepTarget target;
    ChipMemoryFacts chip;
    std::vector<std::string> userDefinitions;
    BuildFileList files;
    SequentialReadCache readCache;
    int64_t originalTotal = 0;
    int64_t newTotal = 0;
    BuildSettingsDigest settings;
    // The include folders' listings, read once for all assemblies of the build.
    FolderListings listings;
};

const std::string& BuildDriver::BoardText() const {
    const ProjectConfiguration& values = host_.Configuration().Values();
    return values.BoardName.empty() ? values.BoardLegacyName : values.BoardName;
}

std::vector<std::string> BuildDriver::BoardDefinitions() const {
    return host_.BoardDefinitions();
}

BuildDriver::BuildDriver(BuildHost& host, BuildDriverParts parts) : host_(host), parts_(std::move(parts)) {
    host_.boards = parts_.boards;
    if (!parts_.compile) {
        ownCompileStep_ = std::make_unique<CCompileStep>(host_, parts_.cToolFolder.empty() ? parts_.programFolder
                                                                                           : parts_.cToolFolder);
        parts_.compile = ownCompileStep_.get();
    }
}

BuildDriver::~BuildDriver() = default;

void BuildDriver::SetBoardList(const BoardListIf* boards) {
    parts_.boards = host_.boards = boards;
}

std::string BuildDriver::EmbeddedImagePath() const {
    return host_.Configuration().EmbeddedImagePath();
}

std::string BuildDriver::OutputSibling(const std::string& extension) const {
    const std::string image = host_.Configuration().OutputImagePath();
    return PathDirectory(image) + PathBaseName(image) + extension;
}

bool BuildDriver::BuildProject(bool rebuildAll, bool binaryImageOnly) {
    BuildFlags& flags = host_.flags;
    Run run;
    run.binaryImageOnly = binaryImageOnly;
    run.libraryMode = host_.Configuration().Values().LibraryMode != 0;
    run.rebuild = rebuildAll;
    if (!flags.traceActive && IsMarkedImageFile(EmbeddedImagePath())) {
        flags.traceActive = true;
        run.rebuild = true;
    }
    if (binaryImageOnly && run.libraryMode) {
        host_.Prompt().MessageBox("Cannot create binary file in create library mode", "Qorlan", PromptButtons::Ok,
                                  PromptIcon::Warning);
        return false;
    }
    flags.buildFailed = false;
    // The assemblies of this build share the folder listings it keeps, and only they do.
    struct SharedListings {
        BuildEnvironment& environment;
        ~SharedListings() { environment.buildListings = nullptr; }
    } shared{host_.Environment()};
    host_.Environment().buildListings = &run.listings;

    if (!Prepare(run)) {
        flags.buildFailed = true;
        Close(run);
        return false;
    }
    run.started = true;
    host_.Log().Clear();
    if (parts_.pane) {
        parts_.pane->UpdateBuildMessages(true);
        parts_.pane->ResetMessagePosition();
    }
    WriteHeader(run);
    if (!TargetChipKnown()) {
        flags.buildFailed = true;
        Close(run);
        return false;
    }
    const ProjectConfiguration& values = host_.Configuration().Values();
    if (!CollectUserDefines(values.UserDefinitions, BoardDefinitions(), host_.Configuration().ProjectFolder(),
                            EncodeDefinitionValue, host_.Prompt(), run.userDefinitions))
        host_.Log().AppendBuildLine("!E Failed to open user variables file");

    // A project too large for memory ends its build with an error line instead of taking the
    // IDE down with it.
    try {
        // The open documents are saved (Prepare); what is written from here on is made again
        // by the next build.
        const RebuildableOutputs outputs;
        if (run.libraryMode) {
            BuildLibrary(run);
        } else if (!BuildProgram(run)) {
            return false;
        }
    } catch (const std::bad_alloc&) {
        host_.Log().AppendBuildLine("!E Out of memory: the build stopped");
        flags.buildFailed = true;
        flags.imageUpToDate = false;
    }
    Close(run);
    return flags.imageUpToDate;
}

bool BuildDriver::TargetChipKnown() {
    const std::string& text = host_.Configuration().Values().TargetProfileText;
    if (std::all_of(text.begin(), text.end(), IsAsciiSpace))
        return true;
    // The load keeps a profile whose chip it does not know as written, on the default chip:
    // building for that chip would make an image for another one.
    TargetProfile profile;
    const std::optional<size_t> stop = ParseTargetProfile(profile, text);
    if (!stop || *stop != 0)
        return true;
    host_.Log().AppendBuildLine("!E Unsupported Chip in the target profile: " + text);
    return false;
}

// Saves the open documents and makes sure the output folder exists; sets up the environment the
// assembler reads its folders from.
bool BuildDriver::Prepare(Run& run) {
    if (!SaveModifiedDocuments(host_.Documents())) {
        run.notStarted = "a modified document could not be saved";
        return false;
    }
    if (!EnsureOutputFolder()) {
        run.notStarted = "the output folder " + host_.Configuration().OutputFolder() + " does not exist";
        return false;
    }
    if (std::string error; !run.lock.Acquire(host_.Configuration().OutputImagePath(), error)) {
        run.notStarted = error;
        return false;
    }
    SetUpEnvironment();
    return true;
}

bool BuildDriver::EnsureOutputFolder() {
    FolderQuestions questions(host_.Prompt());
    return EnsureDirectory(host_.Configuration().OutputFolder(), &questions);
}

void BuildDriver::SetUpEnvironment() {
    const BuildConfigurationView& configuration = host_.Configuration();
    BuildEnvironment& environment = host_.Environment();
    environment.projectFolder = configuration.ProjectFolder();
    environment.outputFolder = configuration.OutputFolder();
    environment.includePaths = configuration.IncludeFolders();
    // The project's key, as the project load reads it (a text that does not parse leaves no key
    // half read); the regions belong to one absolute assembly and start empty.
    if (!environment.aesKey.Parse(configuration.Values().AesKeyText))
        environment.aesKey.Parse("");
    environment.aesRegions.Clear();
}

void BuildDriver::WriteHeader(const Run& run) {
    const BuildConfigurationView& configuration = host_.Configuration();
    const std::string names = configuration.ProjectName() + " Configuration: " + configuration.ConfigurationName();
    std::string header;
    if (run.binaryImageOnly) {
        header = "---- Building binary image for: " + names;
    } else if (run.libraryMode) {
        const uint32_t version = static_cast<uint32_t>(configuration.Values().LibraryVersion) & 0xFFFF;
        header =
            "---- Building library: " + names + " V" + HexToString(version >> 12) + "." + HexString3(version & 0xFFF);
    } else {
        header = "---- Building project: " + names;
    }
    host_.Log().AppendBuildLine(header + "  ----");
}

// A library that is current (its file newer than its sources and their include trees, made
// with the settings it was made with) is left alone.
void BuildDriver::BuildLibrary(Run& run) {
    BuildFlags& flags = host_.flags;
    if (!run.rebuild && !flags.buildFailed && parts_.upToDate && parts_.upToDate->CheckUpToDate()) {
        flags.imageUpToDate = true;
        return;
    }
    const std::string settingsPath = BuildSettingsDigestPath(host_);
    const BuildSettingsDigest settings = DigestBuildSettings(host_);
    RemoveFileIfPresent(settingsPath);
    CVariant library(host_, &host_.Log(), run.userDefinitions);
    const bool built = library.BuildLibrary(&host_.Log(), "", parts_.libraryHooks);
    flags.buildFailed = flags.buildFailed || !built;
    flags.imageUpToDate = !flags.buildFailed;
    if (flags.imageUpToDate && !WriteBuildSettingsDigest(settingsPath, settings))
        host_.Log().AppendBuildLine("!W " + settingsPath +
                                    ": cannot be written, the next build builds the library again");
}

// The program build from the defined symbols to the memory checks; false when the output folder
// vanished before the sources were built (the build then stops where it is).
bool BuildDriver::BuildProgram(Run& run) {
    BuildLog& log = host_.Log();
    const ProjectConfiguration& values = host_.Configuration().Values();
    log.AppendBuildLine("Defined variables:");
    run.target.profile = values.Profile;
    const bool generic = run.target.profile.Cpu().classMask == CpuClass::Generic().classMask;
    run.target.symbols = generic ? nullptr : &run.target.profile;
    run.chip = ChipMemoryFactsFor(run.target.profile);
    host_.FillDefines(run.target.symbols, run.userDefinitions);
    host_.Defines().WriteToLog(log);
    // Objects are named after their sources alone: another configuration building into this
    // folder writes the same names with its own settings, and either would link the other's.
    if (const std::vector<std::string> sharing = host_.Configuration().ConfigurationsSharingOutputFolder();
        !sharing.empty()) {
        for (const std::string& other : sharing)
            log.AppendBuildLine("!E " + host_.Configuration().OutputFolder() + ": the configurations " +
                                host_.Configuration().ConfigurationName() + " and " + other +
                                " share this output folder: give each its own Target Directory");
        host_.flags.buildFailed = true;
        host_.flags.imageUpToDate = false;
        return true;
    }
    // Taken before the link writes its values back: what the outputs are made from.
    run.settings = DigestBuildSettings(host_);
    if (!run.rebuild && parts_.upToDate && parts_.upToDate->CheckUpToDate() && !run.binaryImageOnly) {
        host_.flags.imageUpToDate = true;
        return true;
    }

    // From here on the image is judged by this build alone: a build that ends early (tools that
    // cannot run, a map that cannot be read) must not report the last build's image as current.
    host_.flags.imageUpToDate = false;
    if (host_.flags.traceActive)
        FixTraceHeader(host_.Environment().includePaths, log);
    CleanOldOutputs();
    // Objects made from now on belong to the settings of this build: a digest of other settings
    // must not stay to vouch for them should this build not get as far as storing its own.
    const std::optional<BuildSettingsDigest> stored = ReadBuildSettingsDigest(BuildSettingsDigestPath(host_));
    if (!stored || stored->objects != run.settings.objects)
        RemoveFileIfPresent(BuildSettingsDigestPath(host_));
    if (!EnsureOutputFolder())
        return false;
    FillFileList(run);
    if (!ObjectNamesUnique(run))
        host_.flags.buildFailed = true;
    else if (BuildSources(run)) {
        if (!host_.flags.buildFailed)
            LinkAndCheck(run);
    }
    if (parts_.upToDate)
        parts_.upToDate->EndBuild();
    run.readCache.Clear();
    return true;
}

// The linked listing and the debug file of the last build go before anything is built, so that
// no failed build leaves them to be read as its own.
void BuildDriver::CleanOldOutputs() {
    const BuildConfigurationView& configuration = host_.Configuration();
    const std::string listing = configuration.OutputFolder() + PathBaseName(configuration.OutputImagePath()) + ".lst";
    if (!host_.Documents().FindDocument(listing).empty())
        host_.Documents().CloseDocument(listing);
    RemoveFileIfPresent(listing);
    RemoveFileIfPresent(OutputSibling(".dbg"));
}

void BuildDriver::FillFileList(Run& run) {
    ProjectFileList& files = host_.Configuration().Files();
    for (size_t i = 0; i < files.Size(); ++i) {
        ProjectFileEntry& entry = files[i];
        if (!entry.ignored && (entry.kind == FileKind::KyvSource || entry.kind == FileKind::Object))
            run.files.Add(entry, nullptr);
    }
    for (size_t i = 0; i < files.Size(); ++i) {
        ProjectFileEntry& entry = files[i];
        if (!entry.ignored && entry.kind == FileKind::C)
            run.files.Add(entry, parts_.optimiser ? parts_.optimiser->NewFileOptimiser() : nullptr);
    }
    CVariant(host_, &host_.Log(), run.userDefinitions).CollectLinkLibraries();
    host_.linkFirst.clear();
    optimiserError_ = false;
    if (parts_.optimiser) {
        parts_.optimiser->PrepareBuild(host_.Log(), optimiserError_);
        parts_.optimiser->ParseLibraries();
    }
}

// Objects are named after their source's file name alone, in the one output folder: two sources
// of one name (in different folders, or "x.c" beside "x.s") would write one object, and the
// link and the debugger's look-ups by module would take one for the other. Renaming is the
// user's choice, so the build names both files and stops.
bool BuildDriver::ObjectNamesUnique(const Run& run) {
    std::map<std::string, std::string> sources; // object name in capitals, its source
    std::vector<std::string> projectObjects;
    bool unique = true;
    for (size_t i = 0; i < run.files.Size(); ++i) {
        const std::string& path = run.files[i].file->path;
        if (run.files[i].file->kind == FileKind::Object) {
            projectObjects.push_back(path);
            continue;
        }
        const std::string object = ObjectPathFor(host_.Environment(), path);
        const auto [known, added] = sources.try_emplace(AsciiUpperCopy(PathFileName(object)), path);
        if (!added) {
            host_.Log().AppendBuildLine("!E " + known->second + " and " + path + " are both built into " +
                                        PathFileName(object) + ": rename one of them");
            unique = false;
        }
    }
    for (const std::string& object : projectObjects) {
        const auto found = sources.find(AsciiUpperCopy(PathFileName(object)));
        if (found != sources.end() &&
            PathToFileSystem(ObjectPathFor(host_.Environment(), found->second)) == PathToFileSystem(object)) {
            host_.Log().AppendBuildLine("!E " + found->second + " would be built over the project's object file " +
                                        object + ": rename one of them");
            unique = false;
        }
    }
    return unique;
}

bool BuildDriver::BuildSources(Run& run) {
    for (size_t i = 0; i < run.files.Size(); ++i) {
        const std::string path = run.files[i].file->path;
        if (HasSuffixNoCase(path, ".o")) {
            if (parts_.optimiser)
                parts_.optimiser->LoadProjectObject(path);
            continue;
        }
        if (parts_.upToDate) {
            const std::string object = ObjectPathFor(host_.Environment(), path);
            if (run.rebuild) {
                parts_.upToDate->WillBuild(path, object);
            } else if (parts_.upToDate->ObjectUpToDate(path, object)) {
                if (parts_.optimiser)
                    parts_.optimiser->LoadProjectObject(object);
                run.files.ReleaseOptimiser(i);
                continue;
            }
        }
        if (path.size() < 2)
            continue;
        if (HasSuffixNoCase(path, ".s")) {
            BuildSource(run, i);
        } else if (HasSuffixNoCase(path, ".c") && !BuildCSource(run, i, path)) {
            host_.flags.buildFailed = true;
            run.noClosingLine = true;
            return false;
        }
    }
    return true;
}

void BuildDriver::BuildSource(Run& run, size_t index) {
    ProjectFileEntry& entry = *run.files[index].file;
    const std::string shown = QuoteIfContainsSpace(PathMakeRelative(entry.path, host_.Configuration().ProjectFolder()));
    host_.Log().AppendBuildLine("Compiling " + shown);
    host_.Prompt().SetStatusText("Compiling " + shown);
    AssembleStepRequest request;
    request.sourcePath = entry.path;
    bool failed = false;
    RunAssembleStep(host_, ResetSymbolDirectory(entry), run.readCache, request, run.target, run.userDefinitions,
                    failed);
    if (failed) {
        host_.flags.buildFailed = true;
        return;
    }
    if (parts_.optimiser) {
        optimiserError_ = false;
        parts_.optimiser->LoadProjectObject(ObjectPathFor(host_.Environment(), entry.path));
        if (optimiserError_)
            host_.flags.buildFailed = true;
    }
}

// False when the build must end here: the tools could not run, or their output is missing.
bool BuildDriver::BuildCSource(Run& run, size_t index, const std::string& path) {
    BuildLog& log = host_.Log();
    const std::string& projectFolder = host_.Configuration().ProjectFolder();
    const std::string shown = QuoteIfContainsSpace(PathMakeRelative(path, projectFolder));
    log.AppendBuildLine("Compiling " + shown);
    host_.Prompt().SetStatusText("Compiling " + shown);
    if (!run.files[index].optimiser) {
        log.AppendBuildLine("!E " + path + NoOptimiserMessage);
        host_.flags.buildFailed = true;
        return true;
    }
    // The compiler takes the configuration's own symbols, not those of an assembler source's
    // variant built before it.
    host_.FillDefines(run.target.symbols, run.userDefinitions);
    bool failed = false;
    std::vector<std::string>& lines = run.files.GetLines(index);
    if (!parts_.compile->CompileCFile(path, log, failed, &lines))
        return false;
    if (failed) {
        host_.flags.buildFailed = true;
        return true;
    }
    run.files[index].optimiser->LoadAndAnalyse(path, CompilerOutputName(projectFolder, path), lines);
    if (host_.Configuration().Values().COptimizationLevel >= 3)
        return true;
    std::vector<std::string> scratch;
    FileOptimiserIf& optimiser = *run.files[index].optimiser;
    optimiser.OptimizeAndWrite(lines, scratch);
    run.originalTotal += optimiser.OriginalSize();
    run.newTotal += optimiser.NewSize();
    run.files.ReleaseOptimiser(index);
    if (optimiserError_) {
        host_.flags.buildFailed = true;
        return true;
    }
    bool assembleFailed = false;
    AssembleCompilerOutput(run, index, path, scratch, assembleFailed);
    if (assembleFailed)
        host_.flags.buildFailed = true;
    return true;
}

void BuildDriver::AssembleCompilerOutput(Run& run, size_t index, const std::string& path,
                                         const std::vector<std::string>& lines, bool& failed) {
    AssembleStepRequest request;
    request.sourcePath = ReplaceFileExtension(path, "s");
    request.sourceLines = &lines;
    request.compilerOutput = true;
    RunAssembleStep(host_, ResetSymbolDirectory(*run.files[index].file), run.readCache, request, run.target,
                    run.userDefinitions, failed);
}

// Levels 3 and 4 keep every C file loaded until the library modules are chosen; they are
// written and assembled now, in list order.
void BuildDriver::FinishHeldOptimisers(Run& run) {
    bool& failed = host_.flags.buildFailed;
    for (size_t i = 0; i < run.files.Size() && !failed; ++i) {
        if (!run.files[i].optimiser)
            continue;
        FileOptimiserIf& optimiser = *run.files[i].optimiser;
        std::vector<std::string> scratch;
        optimiserError_ = false;
        optimiser.OptimizeAndWrite(run.files.GetLines(i), scratch);
        if (optimiserError_)
            failed = true;
        run.originalTotal += optimiser.OriginalSize();
        run.newTotal += optimiser.NewSize();
        run.files.ReleaseOptimiser(i);
        if (!failed)
            AssembleCompilerOutput(run, i, run.files[i].file->path, scratch, failed);
    }
}

void BuildDriver::WriteSizeSummary(const Run& run) {
    const int64_t o = run.originalTotal;
    const int64_t n = run.newTotal;
    if (!run.rebuild || o == 0 || n >= o)
        return;
    const bool emulate = parts_.optimiser && parts_.optimiser->EmulateLxs();
    host_.Log().AppendBuildLine("TOTAL C: Original size= " + std::to_string(o) + " New size= " + std::to_string(n) +
                                " Saved: " + std::to_string(o - n) + " [ " + (emulate ? "EMUL " : "") +
                                std::to_string((o - n) * 100 / o) + "% ]");
}

void BuildDriver::LinkAndCheck(Run& run) {
    BuildLog& log = host_.Log();
    bool& failed = host_.flags.buildFailed;
    if (parts_.optimiser) {
        optimiserError_ = false;
        parts_.optimiser->SelectLibraryModules();
        if (optimiserError_)
            failed = true;
    }
    // A failed choice of library modules leaves nothing sound to link.
    if (failed)
        return;
    FinishHeldOptimisers(run);
    if (failed)
        return;
    WriteSizeSummary(run);
    log.AppendBuildLine("Linking...");
    host_.Prompt().SetStatusText("Linking...");

    LinkStepTarget target;
    target.profile = run.target.profile;
    target.programFolder = parts_.programFolder;
    // A board definition saved since the last build counts: it is looked up again.
    std::optional<BoardQspiSettings> board;
    if (parts_.boardQspi && !BoardText().empty())
        board = parts_.boardQspi->FindBoardQspi(BoardText());
    target.board = board ? &*board : nullptr;
    target.qspiCatalog = parts_.qspiCatalog;
    const FirmwareCheckReport report{FirmwareCheckMode::BuildLog, &host_.Prompt(), &log};
    if (!CheckFirmwareImage(EmbeddedImagePath(), report, run.chip, target.embeddedImage)) {
        failed = true;
        return;
    }
    BuildConfigurationView& configuration = host_.Configuration();
    const ProjectConfiguration& values = configuration.Values();
    const FirmwareImageInfo& image = target.embeddedImage;
    if (image.kind != 0 && image.codeStart != 0)
        configuration.SetCodeStart(image.codeStart);
    else if (values.CodeSetting == -1)
        configuration.SetCodeStart(0x400);
    bool xdataAfterCode = values.XdataAfterCode != 0;
    LinkPlacement placement;
    placement.xdataStart = values.Xdata;
    placement.idataStart = values.IdataStart;
    if (image.kernelIdata != 0)
        placement.idataStart = image.kernelIdata;
    if (image.kernelXdata != 0) {
        placement.xdataStart = image.kernelXdata;
        xdataAfterCode = false;
    }
    if (xdataAfterCode)
        placement.xdataStart = -1;
    placement.stackTop = values.StackBySize != 0 ? 0 : values.XdataStack;
    placement.codeHighStart = values.CodeHighStart;

    // Every object is now one of this build's settings; the image about to be made is not yet.
    const std::string settingsPath = BuildSettingsDigestPath(host_);
    if (ReadBuildSettingsDigest(settingsPath) != std::optional<BuildSettingsDigest>(run.settings) &&
        !WriteBuildSettingsDigest(settingsPath, {run.settings.objects, UnknownLinkDigest}))
        RemoveFileIfPresent(settingsPath);
    std::vector<std::string> output;
    if (!RunLinker(host_, target, placement, output)) {
        log.AppendLines(output);
        failed = true;
        run.noClosingLine = true;
        return;
    }
    log.AppendLines(output);
    MapFileReader map;
    std::string error;
    if (!map.Read(OutputSibling(".mp"), &error)) {
        log.AppendBuildLine(error);
        failed = true;
        run.noClosingLine = true;
        return;
    }

    if (xdataAfterCode)
        configuration.SetXdataStart(map.Instance(MapArea::Bss, 0).range.start & 0xFFFF);
    const MapRange& stack = map.Instance(MapArea::Stack, 0).range;
    const uint32_t linkedPage = placement.xdataStart < 0 ? 0 : static_cast<uint32_t>(placement.xdataStart) >> 16;
    configuration.SetStackTop(
        static_cast<int32_t>(linkedPage << 16 | (static_cast<uint32_t>(stack.start + stack.size) & 0xFFFF)));
    const MapRange& iram = map.Instance(MapArea::Iram, 0).range;
    configuration.SetIramEnd(static_cast<int32_t>(iram.End()));

    MemoryUsageRequest memory;
    memory.outputImagePath = configuration.OutputImagePath();
    memory.xdataStart = values.Xdata;
    memory.stackTop = values.XdataStack;
    memory.chip = run.chip;
    int32_t xdataEnd = values.XdataLinked; // kept when the map cannot be read
    if (!CheckMemoryUsage(memory, host_.Defines(), log, host_.Prompt(), xdataEnd)) {
        failed = true;
        RemoveFileIfPresent(configuration.OutputImagePath());
    }
    configuration.SetXdataEnd(xdataEnd);
    host_.flags.imageUpToDate = !failed;
    if (failed)
        return;
    if (!WriteBuildSettingsDigest(settingsPath, run.settings))
        log.AppendBuildLine("!W " + settingsPath + ": cannot be written, the next build builds every source again");
}

void BuildDriver::Close(Run& run) {
    BuildLog& log = host_.Log();
    BuildFlags& flags = host_.flags;
    if (!run.notStarted.empty())
        log.AppendBuildLine("!E Build not started: " + run.notStarted);
    else if (!run.noClosingLine && !run.binaryImageOnly)
        log.AppendBuildLine("Build completed " + std::to_string(log.ErrorCount()) + " Error(s) " +
                            std::to_string(log.WarningCount()) + " Warning(s)");
    const std::string logPath = OutputSibling(".log");
    // A build that did not start keeps the log file of the last one (or of the one running).
    if (run.started && !log.WriteBuildLog(logPath))
        host_.Prompt().MessageBox("Cannot write build log " + logPath, "Qorlan", PromptButtons::Ok, PromptIcon::Error);
    if (log.ErrorCount() > 0) {
        if (parts_.pane)
            parts_.pane->DiscardDebugInfo();
        flags.imageUpToDate = false;
        // Whatever step wrote the error, the build failed: its outputs must not be taken for
        // good ones, now or by the next build's up-to-date check.
        if (run.started)
            flags.buildFailed = true;
    }
    if (parts_.pane)
        parts_.pane->UpdateBuildMessages(true);
    // A build that never started judged nothing: the outputs on disk stay as they are.
    if (run.libraryMode && run.started && flags.buildFailed)
        RemoveLibraryFile(host_.Configuration().OutputImagePath());
    if (!run.libraryMode && run.started) {
        if (flags.buildFailed) {
            RemoveLinkOutputs(host_.Configuration(), host_.Configuration().OutputImagePath());
        } else if (!run.binaryImageOnly && parts_.postLink) {
            host_.Prompt().SetStatusText("Building browse info");
            if (!parts_.postLink->CreateListFiles(host_))
                host_.Prompt().MessageBox(
                    "Problem occured in building disassembly\ndisassembly step will not be available", "Qorlan",
                    PromptButtons::Ok, PromptIcon::Warning);
            if (parts_.pane)
                parts_.pane->LoadDebugFile();
        }
        for (size_t i = 0; i < run.files.Size(); ++i)
            if (run.files[i].optimiser)
                run.files[i].optimiser->FreeFunctions();
        if (parts_.optimiser)
            parts_.optimiser->FreeModules();
    }
    host_.Prompt().SetStatusText("Ready");
    run.files.Clear();
}

} // namespace qor
