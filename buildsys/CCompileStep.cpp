// Running the outside C tools for one source. Their output reaches the log only after both
// have run, in one piece, so that the preprocessor's and the compiler's lines stay together.
#include "buildsys/CCompileStep.h"

#include "buildsys/BuildHost.h"
#include "buildsys/BuildScratchFolder.h"
#include "common/LineListFiles.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// Both names are joined twice in CompileCFile: to the scratch folder's path for writing, and to
// its project-relative form for the tools' command lines.
constexpr const char* PreprocessorArguments = "_PreProc_";
constexpr const char* CompilerArguments = "_Compile_";

// The compiler's error lines follow the build's diagnostic form: "!E ..." or "!X ...".
bool HoldsErrorLine(const std::vector<std::string>& lines) {
    // Only the second character decides, so a "!W" line does not count. The size test keeps empty
    // and one-character lines from being indexed past their end.
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.size() > 1 && (line[1] == 'E' || line[1] == 'X'); });
}

// A tool could not run or was stopped: the runner has said why in the output.
bool Stopped(BuildLog& log, const std::vector<std::string>& output, bool& failed) {
    // The false handed back is the caller's own return value. What the first tool said is logged
    // here too, since CompileCFile has logged nothing of the output yet.
    log.AppendLines(output);
    failed = true;
    return false;
}

} // namespace

CCompileArguments MakeCCompileArguments(const std::string& source, const std::string& definitions,
                                        const std::vector<std::string>& includeFolders, const std::string& outputs) {
    // With source "src/main.c" and outputs "out/tmp/", base is "out/tmp/main": the preprocessor
    // writes "out/tmp/main.i", which the compiler reads to write "out/tmp/main.s". The source's
    // own folder drops out of these names.
    const std::string base = outputs + PathBaseName(source);
    CCompileArguments arguments;
    // No blank is added after "-e" because the definitions text brings its own leading blank
    // before each "-D".
    arguments.preprocessor = "-D_RODEVEVIZA_ -e" + definitions;
    // The option and its folder are quoted as one entry, so a folder name with a blank in it stays
    // a single argument. The folders keep the order of the configuration.
    for (const std::string& folder : includeFolders)
        arguments.preprocessor += ' ' + QuoteToolArgument("-I" + folder);
    arguments.preprocessor += ' ' + QuoteToolArgument(source) + ' ' + QuoteToolArgument(base + ".i");
    arguments.compiler = "-e " + QuoteToolArgument("-l" + source) + ' ' + QuoteToolArgument(base + ".i") + ' ' +
                         QuoteToolArgument(base + ".s");
    return arguments;
}

// The name the messages give for the assembler text, in the project folder. CompileCFile reads the
// real file from its scratch folder, whose random name would mean nothing to the user.
std::string CompilerOutputName(const std::string& projectFolder, const std::string& sourcePath) {
    return projectFolder + PathBaseName(sourcePath) + ".s";
}

CCompileStep::CCompileStep(BuildHost& host, std::string toolFolder) : host_(host), toolFolder_(std::move(toolFolder)) {}

std::vector<std::string> CCompileStep::IncludeFolders() const {
    std::vector<std::string> folders;
    // Taken by value, because the expansion works on the string in place and the configuration's
    // own entry must stay as it was written.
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

void CCompileStep::KeepPreprocessedText(const std::string& preprocessed, const std::string& base) const {
    const BuildConfigurationView& configuration = host_.Configuration();
    const std::string kept = PathToFileSystem(configuration.OutputFolder()) + base + ".i";
    // The rename below would replace an existing file of that name, so a "<base>.i" that the
    // project lists is left alone and the new text is given up.
    if (configuration.Files().Find(kept) != configuration.Files().End())
        return;
    // Keeping the text is a convenience: if the rename fails, for instance because the
    // preprocessor wrote no file, the compile's result stays the same. The scratch folder lies in
    // the output folder, so the file is moved within one folder tree.
    std::error_code ignored;
    std::filesystem::rename(preprocessed, kept, ignored);
}

// A false return means the step could not be carried through: no scratch folder, no argument
// files, a tool that did not run, or no assembler text to read. A true return with `failed` set
// means the tools ran and the source has errors. On success `failed` is not touched, so it keeps
// an earlier source's failure.
bool CCompileStep::CompileCFile(const std::string& sourcePath, BuildLog& log, bool& failed,
                                std::vector<std::string>* assemblerText) {
    const std::string folder = PathToFileSystem(host_.Configuration().ProjectFolder());
    const std::string base = PathBaseName(sourcePath);
    // Its destructor removes the folder on every return below, so whatever is to outlive the
    // compile must be read or moved out before that.
    BuildScratchFolder scratch;
    std::string scratchError;
    if (!scratch.Create(host_.Configuration().OutputFolder(), "qor-cc-", scratchError)) {
        log.AppendBuildLine("!E " + sourcePath + ": " + scratchError);
        log.AppendBuildLine("Unable to create Argument File");
        failed = true;
        return false;
    }
    // The tools run in the project folder and are told where their files are from there.
    std::string named = PathMakeRelative(scratch.Path(), folder);
    // File names are appended directly to this text, so it has to end with a separator. When empty
    // it stays empty, as a lone "/" would point to the root.
    if (!named.empty() && named.back() != '/')
        named += '/';
    // These four paths are for this process, which does not work in the project folder; the tools
    // get the same files through `named`.
    const std::string preprocessorArguments = scratch.Path() + PreprocessorArguments;
    const std::string compilerArguments = scratch.Path() + CompilerArguments;
    const std::string preprocessed = scratch.Path() + base + ".i";
    const std::string compiled = scratch.Path() + base + ".s";

    std::string definitions;
    host_.Defines().CompilerDefines(definitions);
    const CCompileArguments arguments =
        MakeCCompileArguments(PathMakeRelative(sourcePath, folder), definitions, IncludeFolders(), named);
    // Both files are written before the first tool starts, so a failed write leaves nothing half
    // run.
    if (!WriteTextFileLines({arguments.preprocessor}, preprocessorArguments, false) ||
        !WriteTextFileLines({arguments.compiler}, compilerArguments, false)) {
        log.AppendBuildLine("Unable to create Argument File");
        failed = true;
        return false;
    }

    std::vector<std::string> output;
    ToolCommand command;
    command.folder = folder;
    command.argv = {toolFolder_ + "icppw", "-D_KYV", "@-" + named + PreprocessorArguments};
    const ToolRunResult preprocessor = host_.RunTool(command, output);
    // Not having run is kept apart from having ended badly: the first ends the step here, the
    // second becomes a `problem` text and is judged together with the output below.
    if (!preprocessor.ran)
        return Stopped(log, output, failed);
    std::string problem = ToolEndFailure(preprocessor);
    // After a bad end of the preprocessor the compiler is not started, as its input may be missing
    // or cut short.
    if (!problem.empty()) {
        problem = "icppw " + problem;
    } else {
        command.argv = {toolFolder_ + "iccomkyv", "-g", "@-" + named + CompilerArguments};
        const ToolRunResult compiler = host_.RunTool(command, output);
        if (!compiler.ran) {
            // The preprocessed text of a stopped compiler stays for inspection.
            KeepPreprocessedText(preprocessed, base);
            return Stopped(log, output, failed);
        }
        problem = ToolEndFailure(compiler);
        if (!problem.empty())
            problem = "iccomkyv " + problem;
    }

    // A tool that exited non-zero or by a signal fails the source even when it said nothing.
    const bool errorLine = HoldsErrorLine(output);
    log.AppendLines(output);
    // The added line names the source only when the tools gave no error line themselves, so one
    // failure is not reported twice.
    if (!errorLine && !problem.empty())
        log.AppendBuildLine("!E " + sourcePath + ": " + problem);
    if (errorLine || !problem.empty()) {
        KeepPreprocessedText(preprocessed, base);
        failed = true;
        return true;
    }
    // A caller that passes null wants only the check of the source, and a missing ".s" file is
    // then not noticed.
    if (assemblerText && !ReadTextFileLines(compiled, *assemblerText)) {
        log.AppendBuildLine("!E " + CompilerOutputName(host_.Configuration().ProjectFolder(), sourcePath) +
                            ": Cannot find compiler generated source");
        failed = true;
        return false;
    }
    return true;
}

} // namespace qor
