// Compile Current File: the one source the user edits is compiled or assembled on its own, to
// see its messages. Nothing is linked; an assembler source is only checked (no object), and
// the C compiler's assembler text is deleted unread. Because the sources may now differ from
// the image, the image and every other output of its link go, so that the next start asks for
// a build and nothing of the old sources is flashed.
#include "asm/AssembleFile.h"
#include "buildsys/AssembleStep.h"
#include "buildsys/BuildDriver.h"
#include "buildsys/BuildFileList.h"
#include "buildsys/BuildHost.h"
#include "buildsys/BuildLock.h"
#include "buildsys/CVariant.h"
#include "buildsys/DefinitionValue.h"
#include "buildsys/LinkOutputs.h"
#include "buildsys/SourceDocuments.h"
#include "buildsys/TraceHeader.h"
#include "common/Paths.h"
#include "common/RemoveFile.h"
#include "common/ReplacingFile.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "project/UserVariablesFile.h"

#include <filesystem>
#include <system_error>

namespace qor {

void BuildDriver::BuildSingleFile(const std::string& path) {
    BuildFlags& flags = host_.flags;
    flags.buildFailed = false;
    if (!SaveModifiedDocuments(host_.Documents()))
        return;
    // The documents are saved; what is written from here on is made again by the next build.
    const RebuildableOutputs outputs;
    BuildLog& log = host_.Log();
    BuildConfigurationView& configuration = host_.Configuration();
    const ProjectConfiguration& values = configuration.Values();
    log.Clear();
    if (parts_.pane) {
        parts_.pane->UpdateBuildMessages(true);
        parts_.pane->ResetMessagePosition();
    }
    std::vector<std::string> userDefinitions;
    if (!CollectUserDefines(values.UserDefinitions, BoardDefinitions(), configuration.ProjectFolder(),
                            EncodeDefinitionValue, host_.Prompt(), userDefinitions))
        log.AppendBuildLine("!E Failed to open user variables file");

    // The program image, also in library mode, where the configuration's output is the library.
    std::string image = values.HexFile;
    configuration.Expand(image);
    // Not beside a build of the configuration that runs: it would delete that build's image.
    BuildLock lock;
    std::error_code noFolder;
    if (std::string error; std::filesystem::is_directory(PathToFileSystem(configuration.OutputFolder()), noFolder) &&
                           !lock.Acquire(configuration.OutputImagePath(), error)) {
        log.AppendBuildLine("!E Build not started: " + error);
        flags.buildFailed = true;
        return;
    }
    bool noClosingLine = false;
    if (values.LibraryMode == 0)
        log.AppendBuildLine("---- Building file: " + PathMakeRelative(path, configuration.ProjectFolder()) +
                            " Configuration: " + configuration.ConfigurationName() + "  ----");
    if (!TargetChipKnown()) {
        flags.buildFailed = true;
    } else if (values.LibraryMode != 0) {
        SetUpEnvironment();
        CVariant library(host_, &log, userDefinitions);
        library.BuildLibrary(&log, path, parts_.libraryHooks);
    } else {
        log.AppendBuildLine("Defined variables:");
        AssembleStepTarget target;
        target.profile = values.Profile;
        const bool generic = target.profile.Cpu().classMask == CpuClass::Generic().classMask;
        target.symbols = generic ? nullptr : &target.profile;
        host_.FillDefines(target.symbols, userDefinitions);
        host_.Defines().WriteToLog(log);
        if (flags.traceActive && !FindOldTraceHeader(configuration.IncludeFolders()).empty())
            host_.Prompt().MessageBox("Warning: trace.h, new version required", "Qorlan", PromptButtons::Ok,
                                      PromptIcon::Warning);
        CleanOldOutputs();
        if (!EnsureOutputFolder())
            return;
        SetUpEnvironment();

        ProjectFileList& files = configuration.Files();
        const size_t found = files.Find(path);
        if (found == files.End()) {
            host_.Prompt().MessageBox(path + ": could not locate project file", "Qorlan", PromptButtons::Ok,
                                      PromptIcon::Warning);
            return;
        }
        ProjectFileEntry& entry = files[found];
        if (HasSuffixNoCase(path, ".s")) {
            SequentialReadCache readCache;
            AssembleStepRequest request;
            request.sourcePath = entry.path;
            request.checkOnly = true;
            RunAssembleStep(host_, ResetSymbolDirectory(entry), readCache, request, target, userDefinitions,
                            flags.buildFailed);
        } else if (HasSuffixNoCase(path, ".c")) {
            ResetSymbolDirectory(entry);
            // The compiler's text is neither optimised nor assembled here; it goes with the
            // step's own folder.
            if (!parts_.compile->CompileCFile(entry.path, log, flags.buildFailed, nullptr)) {
                flags.buildFailed = true;
                noClosingLine = true;
            }
        }
    }

    if (!noClosingLine)
        log.AppendBuildLine("Build completed " + std::to_string(log.ErrorCount()) + " Error(s) " +
                            std::to_string(log.WarningCount()) + " Warning(s)");
    const std::string logPath = OutputSibling(".log");
    if (!log.WriteBuildLog(logPath))
        host_.Prompt().MessageBox("Cannot write build log " + logPath, "Qorlan", PromptButtons::Ok, PromptIcon::Error);
    if (parts_.pane) {
        parts_.pane->DiscardDebugInfo();
        parts_.pane->UpdateBuildMessages(false);
    }
    RemoveLinkOutputs(configuration, image);
    flags.imageUpToDate = false;
    host_.Prompt().SetStatusText("Ready");
}

} // namespace qor
