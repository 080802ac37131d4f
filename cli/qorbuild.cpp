// qorbuild: builds a project's configuration headless, through the same project load and build
// driver the IDE runs, and prints the build log. Questions and message boxes go to standard
// error as a transcript; standard output holds only the log, so that it can be compared with a
// stored one.
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildDriver.h"
#include "buildsys/BuildHost.h"
#include "buildsys/FirmwareImageCheck.h"
#include "buildsys/UpToDateCheck.h"
#include "cli/StandardOutput.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "common/VersionInfo.h"
#include "debug/listing/PostLinkStep.h"
#include "optimiser/BuildOptimiser.h"
#include "optimiser/CProjectOptim.h"
#include "platform/ConsolePrompt.h"
#include "platform/InstallFolders.h"
#include "platform/MonotonicClock.h"
#include "platform/NoDocuments.h"
#include "platform/ProcessHeap.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/ProgrammerBoardList.h"
#include "programmer/ProgrammerQspiCatalog.h"
#include "project/HeadlessProjectServices.h"
#include "project/ProjectLoader.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Parses the options, loads the project into a model, and wires that model, a clock, a prompt and
// a tool runner into a build host that the up-to-date check and the build driver share. From there
// a run takes one of three ways: print the reasons for a build, build a single source, or build
// the project. Almost everything is a local of Run that later objects refer to, so the order of
// declaration is also the order of lifetimes. The log gathers in the host and is printed once the
// driver has finished.
constexpr const char* Usage =
    "usage: qorbuild [options] PROJECT.dcp\n"
    "Loads the project and builds one configuration as the IDE's Build command does: C sources\n"
    "are compiled by the outside tools icppw and iccomkyv (from the installation's bin folder or\n"
    "--bin) and optimised, assembler sources are assembled, the objects linked by kyvbind (found\n"
    "beside qorbuild), the memory use checked. Every line of the build log goes to standard\n"
    "output as the .log file stores it;\n"
    "message boxes and questions go to standard error as \"[box] text -> answer\".\n"
    "Exit status: 0 the image (a library in library mode) was built or was up to date already;\n"
    "1 the build failed (any error in the log): the image and every other output of the link\n"
    "(.bin, .mp, .dbg, sealed, DFU and split images) are deleted; 2 bad usage, or a project that\n"
    "cannot be loaded (the reason follows \"cannot load\").\n"
    "The settings that reach the tools are kept as digests in <image>.settings beside the image:\n"
    "a changed configuration builds again what it affects.\n"
    "After a successful link the linked listing (.lst) is written beside the objects and its\n"
    "line tables are appended to the debug file.\n"
    "With --check nothing is built: the reasons for a build are printed, exit 0 when there is\n"
    "nothing to build and 1 when there is. With --compile FILE only that source of the project is\n"
    "compiled or assembled, as the IDE's Compile Current File does: nothing is linked, and the\n"
    "image and every other output of its link are deleted (exit 0 without errors, 1 with).\n"
    "\n"
    "options:\n"
    "  -c, --config NAME     build configuration NAME (default: the project's current one)\n"
    "      --rebuild         build every source whatever its time (Rebuild All)\n"
    "      --check           print why a build is needed (the question before a debug\n"
    "                        session); changes no output of the build\n"
    "      --compile FILE    compile or assemble FILE (a source of the project) on its own\n"
    "      --yes             answer Yes (or OK) to every question (default: the safe answer,\n"
    "                        No or Cancel, so that nothing is created or changed on a question)\n"
    "      --bin DIR         run the C preprocessor and compiler from DIR (default: the\n"
    "                        installation's bin folder)\n"
    "      --tool-timeout MS stop an outside tool after MS milliseconds (default 30000)\n"
    "      --fixed-clock     a clock that stands still: every progress line ends in\n"
    "                        \" (0.00 +0.000)\", for logs compared with stored ones\n"
    "  -h, --help            this text\n";

// Returns the status as well as printing, so that the parsing in Run can report and leave in one
// statement.
int UsageError(const std::string& message) {
    std::cerr << "qorbuild: " << message << "\n" << Usage;
    return 2;
}

// Accepts digits only, with no sign, blank or unit. "0" is refused too, but `out` has been
// overwritten with 0 by then, so the caller must not use it after a false return.
bool ParseMilliseconds(const std::string& text, uint32_t& out) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Nine digits at most reach this line, and 999999999 fits in 32 bits, so neither the
    // conversion nor the cast can overflow.
    out = static_cast<uint32_t>(std::stoul(text));
    return out > 0;
}

// Reads the project into the model as the IDE opens it, with the configuration asked for;
// false with the reason in `failure` when it cannot be loaded.
bool LoadProjectFile(qor::ProjectModel& model, qor::PromptIf& prompt, const std::string& path,
                     const std::optional<std::string>& configuration, qor::BoardListIf& boards, std::string& failure) {
    qor::FirmwareImageCheck imageCheck(prompt);
    qor::HeadlessProjectServices services(prompt, imageCheck, &boards);
    if (!configuration)
        return qor::OpenProjectFile(model, services.Services(), path, &failure) == qor::LoadResult::Loaded;
    // A configuration asked for by name is looked up in the file's text first, so an unknown name
    // gets its own reason before the model is changed.
    qor::ProjectFileText text;
    if (!text.Read(path)) {
        failure = "Cannot open project file";
        return false;
    }
    const std::vector<std::string> names = text.ConfigurationNames();
    if (std::find(names.begin(), names.end(), *configuration) == names.end()) {
        failure = "it has no configuration " + *configuration;
        return false;
    }
    // LoadProject takes neither a path nor a name, so the model has to hold both before the loader
    // runs.
    model.SetProjectFile(path);
    model.SetCurrentConfigName(*configuration);
    qor::ProjectLoader loader(model, services.Services());
    const bool loaded = loader.LoadProject(true, false, true) == qor::LoadResult::Loaded;
    // Copied whatever the result; the caller looks at it only when the load has failed.
    failure = loader.Failure();
    return loaded;
}

// The answer of the question before a debug session, on standard output.
int PrintReasons(qor::BuildHost& host, qor::UpToDateCheck& check) {
    std::vector<std::string> reasons;
    // Keep goes with the promise of --check to change no output of the build.
    const bool needed = check.BuildNeeded(&reasons, qor::StaleOutputs::Keep);
    const std::string& name = host.Configuration().ProjectName();
    if (!needed) {
        std::cout << name << " is up to date.\n";
    } else {
        std::cout << name << " is not up to date.\nReason for build:\n";
        for (const std::string& reason : reasons)
            std::cout << reason << "\n";
    }
    // Here 1 is an answer and no error: a build is needed.
    return needed ? 1 : 0;
}

// Sets `writeFailure` to the exit status of this run should its output not arrive.
int Run(int argc, char** argv, int& writeFailure) {
    using namespace qor;

    std::string projectPath;
    std::optional<std::string> configuration;
    bool rebuild = false;
    bool check = false;
    std::string compileFile;
    bool answerYes = false;
    bool fixedClock = false;
    std::string cToolFolder;
    uint32_t toolTimeout = DefaultToolTimeLimitMilliseconds;

    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Options with a value look one argument ahead and take it whatever it looks like, so "-c
        // --check" asks for a configuration named "--check".
        const bool hasValue = i + 1 < args.size();
        // Arguments are handled from left to right: help wins over mistakes after it, but a
        // mistake before it has already ended the run.
        if (arg == "-h" || arg == "--help") {
            std::cout << Usage;
            return 0;
        } else if (arg == "-c" || arg == "--config") {
            if (!hasValue || args[i + 1].empty())
                return UsageError("missing configuration name after " + arg);
            configuration = args[++i];
        } else if (arg == "--rebuild") {
            rebuild = true;
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--compile") {
            if (!hasValue || args[i + 1].empty())
                return UsageError("missing source file after " + arg);
            compileFile = args[++i];
        } else if (arg == "--yes") {
            answerYes = true;
        } else if (arg == "--bin") {
            if (!hasValue || args[i + 1].empty())
                return UsageError("missing folder after " + arg);
            cToolFolder = args[++i];
        } else if (arg == "--tool-timeout") {
            // The index moves only when a value exists, because || stops at the missing one;
            // args[++i] therefore stays in range.
            if (!hasValue || !ParseMilliseconds(args[++i], toolTimeout))
                return UsageError("--tool-timeout needs a number of milliseconds");
        } else if (arg == "--fixed-clock") {
            fixedClock = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else if (projectPath.empty()) {
            // An argument beginning with a dash never gets here, so a project file named that way
            // has to be given as "./-name.dcp".
            projectPath = arg;
        } else {
            return UsageError("only one project may be given");
        }
    }
    if (projectPath.empty())
        return UsageError("no project given");
    // Each condition counts as 0 or 1. With --check and --rebuild the sum is 2 and the call is
    // refused; one of them alone, or none, passes.
    if (static_cast<int>(check) + static_cast<int>(!compileFile.empty()) + static_cast<int>(rebuild) > 1)
        return UsageError("--check, --compile and --rebuild exclude each other");
    std::error_code noFolder;
    // The project, --bin and --compile paths are all resolved against this one folder, the one the
    // command was started in.
    const std::string workingFolder = std::filesystem::current_path(noFolder).string() + "/";
    projectPath = PathMakeAbsolute(workingFolder, projectPath);
    if (!cToolFolder.empty()) {
        // Left alone when --bin was not given: the empty string stays empty, and back() needs at
        // least one character.
        cToolFolder = PathMakeAbsolute(workingFolder, cToolFolder);
        if (cToolFolder.back() != '/')
            cToolFolder += '/';
    }

    // None of the questions a build asks is about something that cannot be undone: a folder is
    // made, an old-format project is converted with the old file kept, a configuration whose
    // target needs checking is loaded (and never saved).
    ConsolePrompt prompt(std::cerr, answerYes, answerYes);
    const InstallFolders folders = DiscoverInstallFolders(ExecutablePath());
    ProjectModel model;
    model.SetInstallFolders(folders);
    // The project's own board definitions, then those of the installation.
    ProgrammerBoardList boards;
    boards.SetConfigFolder(folders.config);
    // Called when the list wants the files, not now, so it can be set before the project is
    // loaded. It refers to the model, which is declared earlier and so outlives the list.
    boards.projectFiles = [&model] { return ProjectBoardFiles(model); };
    std::string failure;
    const bool loaded = LoadProjectFile(model, prompt, projectPath, configuration, boards, failure);
    // What the board definitions lack matters only to a configuration that names a board: an
    // installation without any says so on every run otherwise.
    const ProjectConfiguration& values = model.Configuration();
    // A target text counts only if it differs from the text of the target profile; an equal one
    // names no board of its own.
    const bool boardAskedFor = !values.BoardName.empty() || !values.BoardLegacyName.empty() ||
                               (!values.TargetText.empty() && values.TargetText != values.TargetProfileText);
    if (boardAskedFor && !boards.Errors().empty())
        std::cerr << CrLfToLf(boards.Errors());
    // Tested only after the board messages, so that a failed load shows them as well.
    if (!loaded) {
        std::cerr << "qorbuild: cannot load " << projectPath << (failure.empty() ? "" : ": " + failure) << "\n";
        return 2;
    }

    MonotonicClock monotonic;
    // Nothing here moves this clock on, which is what keeps the times of --fixed-clock at zero.
    ManualClock stopped;
    NoDocuments documents;
    HeadlessBuildEnvironment environment;
    environment.projectLoaded = true;
    // The cast gives both arms of the conditional a common type; the two clock classes are
    // unrelated to each other except through ClockIf.
    BuildHostServices services{prompt, fixedClock ? static_cast<const ClockIf&>(stopped) : monotonic, documents,
                               environment};
    services.ideVersionBcd = GetProgramVersionBcd();
    // Wraps RunToolProcess so that each command started through the host gets the limit. The
    // command arrives as const, hence the copy, and the limit is captured by value.
    services.toolRunner = [toolTimeout](const ToolCommand& command, std::vector<std::string>& output,
                                        PromptIf& runnerPrompt) {
        ToolCommand limited = command;
        limited.timeLimitMilliseconds = toolTimeout;
        return RunToolProcess(limited, output, runnerPrompt);
    };
    BuildHost host(services, model);
    // Taken from the loaded configuration, so it must follow the load, and it is set before the
    // check or the driver uses the host.
    host.flags.traceActive = host.Configuration().Kind() == BuildKind::DebugTrace;

    UpToDateTools tools;
    tools.ideProgram = ExecutablePath();
    // The name is appended directly, so the bin folder has to end in a separator.
    tools.linkerProgram = folders.bin + "kyvbind";
    tools.installIncludeFolder = folders.include;
    // Serves both ways on: --check asks it directly, and a build gets it through the driver's
    // parts.
    UpToDateCheck upToDateCheck(host, tools);
    if (check) {
        // Both 0 and 1 answer the question; an answer that did not arrive is neither.
        writeFailure = 2;
        return PrintReasons(host, upToDateCheck);
    }

    CProjectOptim optimiser;
    BuildProjectOptimiser projectOptimiser(host, optimiser);
    // Holds mostly addresses of locals in this function. They are declared before the driver and
    // so are destroyed after it; a new part has to keep to that order.
    BuildDriverParts parts;
    parts.programFolder = folders.bin;
    parts.cToolFolder = cToolFolder;
    parts.optimiser = &projectOptimiser;
    parts.upToDate = &upToDateCheck;
    PostLinkStep postLink;
    parts.postLink = &postLink;
    parts.boards = &boards;
    // The board's QSPI entries and the installation's flash-device descriptions give the QSPI
    // controller words of the link.
    FlashDriverSet flashDrivers;
    ProgrammerQspiCatalog qspiCatalog(flashDrivers, folders.drivers);
    // The same board list is handed over a second time, now as the source of the QSPI entries.
    parts.boardQspi = &boards;
    parts.qspiCatalog = &qspiCatalog;
    BuildDriver driver(host, parts);
    bool succeeded = false;
    if (!compileFile.empty()) {
        compileFile = PathMakeAbsolute(workingFolder, compileFile);
        const ProjectFileList& files = host.Configuration().Files();
        // Looked up before the driver does anything, so a wrong name is bad usage, status 2, and
        // no output is touched.
        if (files.Find(compileFile) == files.End()) {
            std::cerr << "qorbuild: " << compileFile << " is no file of the project\n";
            return 2;
        }
        driver.BuildSingleFile(compileFile);
        // The result of a single file is read from the host's flag, while BuildProject below
        // returns its own.
        succeeded = !host.flags.buildFailed;
    } else {
        succeeded = driver.BuildProject(rebuild, false);
    }
    // Printed for failed builds too, since the errors are in the log. Nothing of it appears while
    // the build is running.
    for (const std::string& line : host.Log().Lines())
        std::cout << line << "\n";
    return succeeded ? 0 : 1;
}

} // namespace

// Sets up the heap before Run allocates anything for the build, then joins the status of the run
// with that of its output.
int main(int argc, char** argv) {
    qor::KeepFreedMemoryForReuse();
    int writeFailure = 1;
    // Kept apart from the return statement: with both in one argument list, writeFailure could be
    // read before Run has changed it.
    const int status = Run(argc, argv, writeFailure);
    return qor::cli::ExitStatusAfterOutput("qorbuild", status, writeFailure);
}
