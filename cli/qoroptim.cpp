// qoroptim: the C optimiser on one compiler output file, for tests and for developers who want
// to see what the optimiser makes of a file. It loads the file as the build does, runs the step
// sequences the options select and writes the optimiser's diagnostics and its size line to
// standard error as build-log lines; with -o it writes the text the assembler would get.
#include "buildsys/BuildDefines.h"
#include "buildsys/BuildLog.h"
#include "cli/StandardOutput.h"
#include "common/LineListFiles.h"
#include "optimiser/BuildLineIf.h"
#include "optimiser/COptim.h"
#include "optimiser/CProjectOptim.h"
#include "optimiser/FollowDump.h"
#include "optimiser/ModelDump.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassRegistry.h"
#include "platform/MonotonicClock.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Takes one file through the optimiser's load and write phases and reports what came out. Run
// parses the arguments, prepares the project, loads and analyses the file, takes the dumps asked
// for, runs the write phase and only then prints the diagnostics, the trace and the dumps. The
// project and the optimiser get pointers to Run's own locals, so these are the shared state: the
// log gathers messages, the error flag decides the exit status and the defines hold the build
// symbols. PrepareBuild has to come before the libraries are read and before the optimiser is
// built from the project's options.
constexpr const char* Usage =
    "usage: qoroptim [--level N] [--cxxx] [--emulate-lxs] [--trace] [--define NAME[=VALUE]]...\n"
    "                [--lib LIB.a]... [--pass NAME]... [--trace-passes] [--list-passes]\n"
    "                [--scope 0|1] [--dump-model] [--dump-follow] [--dump-regions] [-o OUT.s] IN.s\n"
    "  IN.s            compiler output of one C file, loaded and optimised as the build does;\n"
    "                  diagnostics go to standard error as build-log lines (\"!W file(line):\n"
    "                  text\"), the file named relative to the current folder with its C\n"
    "                  extension.\n"
    "  --level N       optimisation level 0 to 4, or -1 for all passes switched on (default 2).\n"
    "  --scope 0|1     register following over one region at a time (0) or along the jumps of\n"
    "                  the whole function (1); default: the level's.\n"
    "  --cxxx          the target is a chip of the Cxxx family.\n"
    "  --emulate-lxs   the target lacks the LXS/STXS instructions and the extended call,\n"
    "                  return, stack-adjust and multiply instructions, which become calls of\n"
    "                  __XCALL, __XRET and __UMUL and accesses of XSPL.\n"
    "  --trace         the project generates trace code: the trace FIFO is not reserved, and\n"
    "                  every trace call is checked, gets LI R7,-1 and the assembler's marker.\n"
    "  --define NAME[=VALUE]  a build symbol, such as\n"
    "                  _QORLAN_BUILD_LXS_OPTIMIZATION_THRESHOLD_=12.\n"
    "  --lib LIB.a     a text library whose symbols enter the program's symbol table, read as\n"
    "                  the build reads the project's libraries (variants chosen with the\n"
    "                  build symbols); repeatable.\n"
    "  --pass NAME     run only the named steps (repeatable), on the model as loaded: the load\n"
    "                  phase's analysis (analyse-lxs, analyse-frame, call-methods) and the\n"
    "                  bookkeeping (compact, collect-references, lower-pseudo, LongAccessForm)\n"
    "                  still run. A step that is not built yet is refused. Case and dashes do\n"
    "                  not count: RegionCleanup is region-cleanup.\n"
    "  --trace-passes  print every step as the sequences reach it: phase, function, step and\n"
    "                  its arguments, \": not built\" for a step that does not exist yet.\n"
    "  --list-passes   print every step's name, scope and whether it is built, then stop.\n"
    "  --dump-model    print the model as loaded (after the load phase): functions with their\n"
    "                  locals, frame-window figures (LXS/STXS count, offsets and base per\n"
    "                  function and region) and line records, jump-table entries, defined and\n"
    "                  referenced names.\n"
    "  --dump-follow   print every function walked line by line with the register following as\n"
    "                  the passes see it (after the load phase): each line's result (8 redundant,\n"
    "                  0-7 the register holding its value and the suggested opcode, -1 none) and\n"
    "                  the register value table after it.\n"
    "  --dump-regions  print every function's region records after a load analysis of the model\n"
    "                  as loaded: number, starting label, lines, registers needed at entry, used\n"
    "                  registers and the register table at entry.\n"
    "  -o OUT.s        write the optimised text, as the assembler would get it, to OUT.s; with\n"
    "                  the optimiser enabled the size line \"Optimizing ... size= N new size= M\"\n"
    "                  goes to standard error. Nothing is written when an error was reported.\n"
    "Exit status: 0 done, 1 an error was reported or the output failed, 2 bad usage or an\n"
    "unreadable input file.\n";

// The optimised text into the output path. A regular file (or a new one) is replaced whole, so a
// failed write leaves the old file as it was; a device or a pipe (/dev/null, a FIFO) takes the
// text as it is written.
bool WriteOutputText(const std::vector<std::string>& lines, const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A path with no file yet, or one whose status cannot be read, goes this way too; the result
    // of the whole-file write then tells whether it worked.
    if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
        return qor::WriteTextFileLines(lines, path, false);
    // Refused before the open, so the caller reports it like any other failed write.
    if (std::filesystem::is_directory(status))
        return false;
    // Append mode opens the path without truncating it, and binary mode keeps the stream from
    // translating the line ends, so CR and LF come out exactly as written below.
    std::ofstream stream(path, std::ios::binary | std::ios::app);
    for (const std::string& line : lines)
        stream << line << "\r\n";
    // The stream buffers, so a write error may show only once the buffer is pushed out; testing
    // the state before the flush could miss it.
    stream.flush();
    return stream.good();
}

// Returns the status instead of exiting, so that Run can leave with it in one statement. Without a
// message only the usage text is printed.
int UsageError(const std::string& message = {}) {
    if (!message.empty())
        std::cerr << "qoroptim: " << message << "\n";
    std::cerr << Usage;
    return 2;
}

// Compares the text itself instead of converting a number, so "02", "+1", "5" and an empty text
// all give no value. The result is optional because -1 is a valid level and cannot stand for an
// error.
std::optional<int32_t> ParseLevel(std::string_view text) {
    if (text == "-1")
        return qor::CustomOptimLevel;
    // The length test comes first, so text[0] is read only when there is a character.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '4')
        return text[0] - '0';
    return std::nullopt;
}

const char* ScopeName(qor::PassScope scope) {
    // There is no default case, so a compiler can warn when a new scope is left out; the return
    // after the switch serves a value outside the enumerators.
    switch (scope) {
    case qor::PassScope::Function:
        return "function";
    case qor::PassScope::Region:
        return "region";
    case qor::PassScope::File:
        return "file";
    }
    return "";
}

int ListPasses() {
    // A null run function is what marks a step as not built; --pass refuses a step by the same
    // test.
    for (const qor::PassEntry& entry : qor::AllPasses())
        std::cout << entry.name << " " << ScopeName(entry.scope) << (entry.run ? " built" : " not built") << " - "
                  << entry.summary << "\n";
    return 0;
}

int Run(int argc, char** argv) {
    // The views point into argv, which lasts as long as the program, so nothing is copied here.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // Help and the step list are recognised only as the sole argument. Next to other arguments
    // they match no option below and end as a usage error with status 2.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Usage;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--list-passes")
        return ListPasses();

    bool dumpModel = false;
    bool dumpFollow = false;
    bool dumpRegions = false;
    bool tracePasses = false;
    bool cxxx = false;
    bool emulateLxs = false;
    bool traceActive = false;
    std::vector<std::string> libraries;
    int32_t level = 2;
    std::optional<int32_t> scope;
    // Unset means that no --pass was given, and the optimiser's own selection is then left alone.
    std::optional<std::bitset<qor::PassCount>> picked;
    qor::BuildDefines defines;
    std::string input;
    std::string outputPath;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An option that needs a value but comes last matches none of its branches and ends in the
        // usage error. A value is taken as it stands, even with a leading dash: "--level -1"
        // works, and "-o --trace" names a file called --trace.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--dump-model") {
            dumpModel = true;
        } else if (arg == "--dump-follow") {
            dumpFollow = true;
        } else if (arg == "--dump-regions") {
            dumpRegions = true;
        } else if (arg == "--trace-passes") {
            tracePasses = true;
        } else if (arg == "--cxxx") {
            cxxx = true;
        } else if (arg == "--emulate-lxs") {
            emulateLxs = true;
        } else if (arg == "--trace") {
            traceActive = true;
        } else if (arg == "-o" && hasValue) {
            outputPath = args[++i];
            // An empty path must stop here, because further down an empty outputPath means that -o
            // was not given.
            if (outputPath.empty())
                return UsageError("-o needs a file name");
        } else if (arg == "--lib" && hasValue) {
            libraries.emplace_back(args[++i]);
        } else if (arg == "--level" && hasValue) {
            const std::optional<int32_t> value = ParseLevel(args[++i]);
            if (!value)
                return UsageError("level must be -1 to 4");
            level = *value;
        } else if (arg == "--scope" && hasValue) {
            const std::string_view value = args[++i];
            if (value != "0" && value != "1")
                return UsageError("scope must be 0 or 1");
            scope = value == "1" ? 1 : 0;
        } else if (arg == "--define" && hasValue) {
            const std::string_view definition = args[++i];
            // The first equals sign splits the definition: "A=B=C" defines A as "B=C", "A="
            // defines A as an empty text, and "A" alone is a flag. A sign at position 0 leaves no
            // name.
            const size_t equals = definition.find('=');
            if (definition.empty() || equals == 0)
                return UsageError("--define needs a name");
            if (equals == std::string_view::npos)
                defines.DefineFlag(definition);
            else
                defines.DefineText(definition.substr(0, equals), definition.substr(equals + 1));
        } else if (arg == "--pass" && hasValue) {
            const std::string_view name = args[++i];
            const qor::PassEntry* entry = qor::FindPass(name);
            if (!entry)
                return UsageError("no step is named " + std::string(name) + " (see --list-passes)");
            if (!entry->run)
                return UsageError("the step " + std::string(name) + " is not built yet");
            // The first --pass starts the set with the model steps, so that they still run beside
            // the named ones; later ones only add their own bit. The step's id is its bit number.
            if (!picked) {
                picked.emplace();
                for (const qor::PassEntry& step : qor::AllPasses())
                    if (qor::IsModelStep(step.id))
                        picked->set(static_cast<size_t>(step.id));
            }
            picked->set(static_cast<size_t>(entry->id));
        } else if (!arg.starts_with('-') && input.empty()) {
            // Only the first argument without a leading dash becomes the input; a second one falls
            // through to the usage error. A file whose name starts with a dash has to be given
            // with a folder, as in ./-x.s.
            input = arg;
        } else {
            return UsageError();
        }
    }
    // This also catches an input given as an empty argument, which the loop accepts without any
    // effect.
    if (input.empty())
        return UsageError();
    std::vector<std::string> lines;
    if (!qor::ReadTextFileLines(input, lines)) {
        std::cerr << "qoroptim: cannot read " << input << "\n";
        return 2;
    }
    // The error-code form reports a missing or unreadable current folder here instead of throwing
    // out of Run.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) {
        std::cerr << "qoroptim: " << error.message() << "\n";
        return 2;
    }

    qor::MonotonicClock clock;
    qor::BuildLog log(nullptr, qor::BuildListControlId, clock);
    bool failed = false;
    // The build's own order: the options and the symbol table first, then the libraries.
    qor::CProjectOptim project;
    // The level goes in before PrepareBuild and a requested scope after it, so that the preset
    // does not replace the request.
    project.options.level = level;
    qor::OptimBuildInputs inputs;
    inputs.log = &log;
    inputs.errorFlag = &failed;
    inputs.defines = &defines;
    // The LXS flag is the only target flag set here; --cxxx travels separately, through the
    // optimiser's constructor.
    inputs.targetFlags = emulateLxs ? 0 : qor::TargetFlagHasLxs;
    inputs.traceActive = traceActive;
    // The slash makes the folder a prefix to which a file name can be joined directly: /work
    // becomes /work/. The same text serves as library folder and as the optimiser's folder.
    inputs.projectFolder = folder.string() + "/";
    inputs.libraryFolders = {inputs.projectFolder};
    project.PrepareBuild(inputs);
    // The level's preset scope, unless one was asked for.
    if (scope)
        project.options.scope = *scope;
    for (const std::string& library : libraries)
        project.ReadLibrary(library);
    qor::COptim optim(project.options, cxxx, project, &project, inputs.projectFolder);
    // The defines and the trace setting go to the project and to the optimiser separately; both
    // must get the same values, or the two would work under different settings.
    optim.defines = &defines;
    optim.services.traceActive = traceActive;
    if (picked)
        optim.selectedPasses = *picked;
    // Attached before the load phase, so that the steps reached there can be recorded as well as
    // those of the write phase.
    std::vector<std::string> trace;
    if (tracePasses)
        optim.passTrace = &trace;
    // The progress lines are kept until the diagnostics are printed.
    qor::BuildLineList buildLines;
    optim.buildLines = &buildLines;
    // The second argument is the file's name without folder and extension: src/main.s gives main.
    optim.LoadAndAnalyse(input, std::filesystem::path(input).stem().string(), lines);
    // The load phase's model: the write phase lowers it into assembler forms.
    std::string model = dumpModel ? qor::DumpModel(optim) : std::string();
    // The dumps are joined in a fixed order, model, regions, then following, whatever the order of
    // the options.
    if (dumpRegions)
        model += qor::DumpRegions(optim);
    if (dumpFollow)
        model += qor::DumpFollow(optim);
    // The write phase runs even without -o, so its diagnostics and traced steps appear either way;
    // only the text is not asked for.
    std::vector<std::string> output;
    if (outputPath.empty())
        optim.RunWritePhase();
    else
        optim.OptimizeAndWrite(&lines, output);

    // Diagnostics go to standard error and the trace and dumps to standard output, so the two can
    // be redirected apart.
    for (const std::string& line : log.Lines())
        std::cerr << line << "\n";
    for (const std::string& line : buildLines.lines)
        std::cerr << line << "\n";
    // A failed run leaves no file that looks like a result.
    if (!outputPath.empty() && !failed && !WriteOutputText(output, outputPath)) {
        // A failed write changes the exit status to 1 but does not hold back the trace and the
        // dumps below.
        std::cerr << "qoroptim: cannot write " << outputPath << "\n";
        failed = true;
    }
    for (const std::string& line : trace)
        std::cout << line << "\n";
    std::cout << model;
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // Run is evaluated first, as an argument, so its output has been handed to the streams before
    // its status is passed on.
    return qor::cli::ExitStatusAfterOutput("qoroptim", Run(argc, argv));
}
