// Running the outside C tools for one source. Their output reaches the log only after both
// have run, in one piece, so that the preprocessor's and the compiler's lines stay together.
#include "buildsys/CCompileStep.h"

#include "buildsys/BuildHost.h"
#include "common/LineListFiles.h"
#include "common/Paths.h"
#include "common/RemoveFile.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

namespace {

constexpr const char* PreprocessorArguments = "_PreProc_";
constexpr const char* CompilerArguments = "_Compile_";

// The compiler's error lines follow the build's diagnostic form: "!E ..." or "!X ...".
bool HoldsErrorLine(const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.size() > 1 && (line[1] == 'E' || line[1] == 'X'); });
}

// A tool could not run or was stopped: the runner has said why in the output.
bool Stopped(BuildLog& log, const std::vector<std::string>& output, bool& failed) {
    log.AppendLines(output);
    failed = true;
    return false;
}

} // namespace

CCompileArguments MakeCCompileArguments(const std::string& source, const std::string& definitions,
                                        const std::vector<std::string>& includeFolders) {
    const std::string base = PathBaseName(source);
    CCompileArguments arguments;
    arguments.preprocessor = "-D_RODEVEVIZA_ -e" + definitions;
    for (const std::string& folder : includeFolders)
        arguments.preprocessor += ' ' + QuoteToolArgument("-I" + folder);
    arguments.preprocessor += ' ' + QuoteToolArgument(source) + ' ' + QuoteToolArgument(base + ".i");
    arguments.compiler = "-e " + QuoteToolArgument("-l" + source) + ' ' + QuoteToolArgument(base + ".i") + ' ' +
                         QuoteToolArgument(base + ".s");
    return arguments;
}

CCompileStep::CCompileStep(BuildHost& host, std::string toolFolder) : host_(host), toolFolder_(std::move(toolFolder)) {}

std::vector<std::string> CCompileStep::IncludeFolders() const {
    std::vector<std::string> folders;
    for (std::string folder : host_.Configuration().Values().IncludeFolders) {
        host_.Configuration().Expand(folder);
        folder = PathToFileSystem(folder);
        // A root folder keeps its one separator.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        folders.push_back(folder);
    }
    return folders;
}

std::string CCompileStep::OverwrittenProjectFile(const std::string& base) const {
    const BuildConfigurationView& configuration = host_.Configuration();
    for (const char* extension : {".s", ".i", ".so"}) {
        const std::string name = base + extension;
        if (configuration.Files().Find(configuration.ProjectFolder() + name) != configuration.Files().End())
            return name;
    }
    return {};
}

bool CCompileStep::CompileCFile(const std::string& sourcePath, BuildLog& log, bool& failed) {
    const std::string folder = PathToFileSystem(host_.Configuration().ProjectFolder());
    const std::string base = PathBaseName(sourcePath);
    // The tools write into the project folder under the source's base name: a hand-written
    // "<base>.s" of the project there must never be replaced or deleted by them.
    const std::string overwritten = OverwrittenProjectFile(base);
    if (!overwritten.empty()) {
        log.AppendBuildLine("!E " + sourcePath + ": compiler output " + overwritten +
                            " would overwrite a project file");
        failed = true;
        return true;
    }
    const std::string preprocessed = folder + base + ".i";
    const std::string compiled = folder + base + ".s";
    // What an earlier run left must not be read as this run's output.
    RemoveFileIfPresent(preprocessed);
    RemoveFileIfPresent(compiled);

    std::string definitions;
    host_.Defines().CompilerDefines(definitions);
    const CCompileArguments arguments =
        MakeCCompileArguments(PathMakeRelative(sourcePath, folder), definitions, IncludeFolders());
    const bool written = WriteTextFileLines({arguments.preprocessor}, folder + PreprocessorArguments, false);
    if (!written || !WriteTextFileLines({arguments.compiler}, folder + CompilerArguments, false)) {
        if (written)
            RemoveFileIfPresent(folder + PreprocessorArguments);
        log.AppendBuildLine("Unable to create Argument File");
        failed = true;
        return false;
    }

    std::vector<std::string> output;
    ToolCommand command;
    command.folder = folder;
    command.argv = {toolFolder_ + "icppw", "-D_KYV", std::string("@-") + PreprocessorArguments};
    const ToolRunResult preprocessor = host_.RunTool(command, output);
    RemoveFileIfPresent(folder + PreprocessorArguments);
    if (!preprocessor.ran) {
        RemoveFileIfPresent(folder + CompilerArguments);
        RemoveFileIfPresent(preprocessed);
        return Stopped(log, output, failed);
    }
    std::string problem = ToolEndFailure(preprocessor);
    if (!problem.empty()) {
        problem = "icppw " + problem;
    } else {
        command.argv = {toolFolder_ + "iccomkyv", "-g", std::string("@-") + CompilerArguments};
        const ToolRunResult compiler = host_.RunTool(command, output);
        RemoveFileIfPresent(folder + base + ".so");
        if (!compiler.ran) {
            RemoveFileIfPresent(folder + CompilerArguments);
            // The text a stopped compiler left behind is no result.
            RemoveFileIfPresent(compiled);
            return Stopped(log, output, failed);
        }
        problem = ToolEndFailure(compiler);
        if (!problem.empty())
            problem = "iccomkyv " + problem;
    }
    RemoveFileIfPresent(folder + CompilerArguments);

    // A tool that exited non-zero or by a signal fails the source even when it said nothing.
    const bool errorLine = HoldsErrorLine(output);
    log.AppendLines(output);
    if (!errorLine && !problem.empty())
        log.AppendBuildLine("!E " + sourcePath + ": " + problem);
    if (errorLine || !problem.empty()) {
        // The preprocessed text stays for inspection; the assembler text of a failed run goes.
        RemoveFileIfPresent(compiled);
        failed = true;
    } else {
        RemoveFileIfPresent(preprocessed);
    }
    return true;
}

} // namespace qor
