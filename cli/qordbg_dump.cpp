// qordbg-dump: shows the debugger's view of things as text, for golden tests and developers.
// With a project file it loads the map and debug file of the project's current configuration
// as the IDE does and prints the debug information and the line database. --dump-expr prints
// the tokens of a debugger expression and the tree the parser builds from it, or the parser's
// messages. --eval evaluates an expression as the hover tip does, against a memory image (a
// target captured in a file) or against a halted chip behind a serial port, with the names of a
// project's debug information.
#include "buildsys/LineDatabase.h"
#include "buildsys/LineDatabaseDump.h"
#include "cli/StandardOutput.h"
#include "common/TextHelpers.h"
#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionDump.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/expr/DbgValueText.h"
#include "debug/info/CBuild.h"
#include "debug/info/DebugInfo.h"
#include "debug/info/DebugInfoDump.h"
#include "debug/link/MSComm.h"
#include "debug/target/MemoryImageTarget.h"
#include "debug/target/TargetAccess.h"
#include "platform/ComPortOpener.h"
#include "platform/ConsolePrompt.h"
#include "platform/MonotonicClock.h"
#include "project/ActiveImagePath.h"
#include "project/ProjectFileText.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Chooses between three jobs by the first argument: dump a project, dump an expression, or
// evaluate an expression. The dump and the evaluation share LoadProject, which fills a CBuild and
// its line database from the project's debug file. Evaluation then needs a target to read from,
// either a memory image with given registers or a linked chip, and both end in PrintValue. Results
// go to standard output, while usage errors and failures to load or link go to standard error.
// Each job returns the exit status directly.
constexpr const char* Usage =
    "usage: qordbg-dump PROJECT.dcp\n"
    "       qordbg-dump --dump-expr TEXT\n"
    "       qordbg-dump --eval TEXT [--project PROJECT.dcp] [--image FILE] [--reg NAME=HEX]...\n"
    "       qordbg-dump --eval TEXT [--project PROJECT.dcp] --port COMn|PATH --chip PROFILE\n"
    "  PROJECT.dcp       load the map and debug file of the project's current configuration\n"
    "                    and print the debug information and the line database; paths\n"
    "                    under the project folder are shown as \"<proj>/...\". Warnings\n"
    "                    about the debug file go to standard error as \"[box] ...\".\n"
    "  --dump-expr TEXT  print the tokens of the debugger expression TEXT, one a line\n"
    "                    (\"token: ...\"), then the tree (\"tree: ...\") and the display\n"
    "                    format (\"format: KIND DIGITS\"), or the parser's messages\n"
    "                    (\"error: ...\"). Type names are the scalar keywords; no\n"
    "                    project's structure tags are known.\n"
    "  --eval TEXT       evaluate the debugger expression TEXT and print its value as the\n"
    "                    hover tip shows it (\"value: ...\"), or why it has none\n"
    "                    (\"error: ...\"); a scalar ending in #x, #d, #u or #f is shown in\n"
    "                    that format as the watch list shows it. Names come from the\n"
    "                    project's debug information;\n"
    "                    memory from FILE (Intel HEX when it ends in \".hex\", else a flat\n"
    "                    binary from word 0); registers (DP0H, BP, R0, ...) are 0 unless\n"
    "                    given. Words outside the image, I/O, internal RAM and Wyx memory\n"
    "                    have no value. With --port the memory and registers are those of\n"
    "                    the halted chip behind that port (a COM name or a device path),\n"
    "                    linked as the target profile PROFILE (\"QORB620\", ...) says.\n"
    "Exit status: 0 loaded or parsed, 1 not loaded, not parsed or output failed,\n"
    "2 bad usage or an unreadable project file.\n";

// Every occurrence of the project folder becomes "<proj>/", so that the text is the same
// wherever the project lies.
std::string WithProjectMarker(std::string text, const std::string& folder) {
    // The search resumes 7 characters on, the length of "<proj>/", so inserted text is not scanned
    // again. With the folder "/w/p/", "/w/p/src/a.c" becomes "<proj>/src/a.c". The folder's
    // closing slash keeps "/w/pq/" from matching, and it also means the folder is never empty,
    // which this loop relies on.
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 7))
        text.replace(at, folder.size(), "<proj>/");
    return text;
}

// The project's map and debug file loaded into `build`; 0, or the exit status of the failure.
int LoadProject(const std::string& projectArgument, qor::CBuild& build, std::string& folder, std::string& image) {
    std::error_code error;
    // The form with an error code reports a bad path as a status instead of an exception.
    std::filesystem::path absolute = std::filesystem::absolute(projectArgument, error);
    if (error) {
        std::cerr << "qordbg-dump: " << projectArgument << ": " << error.message() << "\n";
        return 2;
    }
    // Normalised by its text alone, without looking at the disk: "." and ".." parts are resolved,
    // symbolic links are not.
    const std::string projectFile = absolute.lexically_normal().string();
    qor::ProjectFileText text;
    if (!text.Read(projectFile)) {
        std::cerr << "qordbg-dump: cannot read project file " << projectFile << "\n";
        return 2;
    }
    image = qor::ActiveImagePath(text, projectFile);
    // An empty path is the sign that no image could be derived, and counts as an unreadable
    // project.
    if (image.empty()) {
        std::cerr << "qordbg-dump: " << projectFile << " names no current configuration with an output folder\n";
        return 2;
    }
    folder = absolute.parent_path().lexically_normal().string() + "/";
    // `image` and `folder` are set before this call, so both hold values even when it fails. The
    // failure gives 1 and not 2: the project was readable, its debug information did not load.
    if (!build.LoadDebugFile({image, folder})) {
        std::cerr << "qordbg-dump: " << build.LastError() << "\n";
        return 1;
    }
    return 0;
}

// Nothing reaches `out` unless the load succeeds, so a failed run leaves no half dump behind.
int DumpProject(const std::string& projectArgument, std::ostream& out) {
    qor::ConsolePrompt prompt(std::cerr);
    qor::LineDatabase lines;
    qor::CBuild build(prompt, lines);
    std::vector<std::string> debugOutput;
    // Installed before the load, so that lines reported during it are caught. They are held back
    // and printed at the end of the dump.
    build.SetDebugOutput([&debugOutput](const std::string& line) { debugOutput.push_back(line); });
    std::string folder;
    std::string image;
    if (int status = LoadProject(projectArgument, build, folder, image); status != 0)
        return status;

    const qor::CallStackEntries& entries = build.CallStack();
    // The whole dump is gathered in one string because the folder marker is put in over all of it
    // at the end.
    std::string dump = "image " + image + "\n";
    dump += "callstack __XCALL " + std::to_string(entries.xcall) + " __XRET " + std::to_string(entries.xret) +
            " __PTRFUNC " + std::to_string(entries.ptrFunc) + "\n";
    dump += std::string("wyx-present ") + (build.WyxProgramPresent() ? "yes" : "no") + "\n";
    dump += qor::DumpDebugInfo(build.Info());
    dump += qor::DumpLineDatabase(lines);
    for (const qor::FunctionListEntry& entry : build.FunctionList())
        dump +=
            "selector " + entry.name + " file " + entry.fileName + " line " + std::to_string(entry.firstLine) + "\n";
    for (const std::string& line : debugOutput)
        dump += "output " + line + "\n";
    out << WithProjectMarker(dump, folder);
    return 0;
}

// Scans the text twice, because reading the tokens to print them uses up the source and the parser
// needs them from the start.
int DumpExpression(std::string_view text, std::ostream& out) {
    // Stays empty: the lexer requires debug information, but no project is loaded on this way.
    qor::DebugInfo info;
    std::vector<std::string> messages;

    // The token stream on its own scanner, then the parse on a fresh one over the same text.
    {
        qor::DbgNodePool pool;
        qor::DbgExpressionSource source(messages);
        source.SetInput(text, false);
        qor::DbgExpressionLexer lexer(source, pool, info);
        qor::DbgTokenValue value;
        int token = 0;
        // The test comes after the output, so the end token is printed too and even an empty text
        // yields a line.
        do {
            token = lexer.Next(value);
            out << "token: " << qor::FormatDbgToken(token, value) << "\n";
        } while (token != qor::DbgEnd);
    }
    // Drops what the first scan reported; otherwise a scanner message could appear twice, once
    // from each pass.
    messages.clear();

    qor::DbgNodePool pool;
    qor::DbgExpressionSource source(messages);
    source.SetInput(text, false);
    qor::DbgExpressionLexer lexer(source, pool, info);
    qor::DbgExpr parser;
    int result = qor::ParseDbgExpression(parser, lexer, source);
    // The pool's root and format are read only after a successful parse.
    if (result == 0) {
        out << "tree: " << qor::DumpDbgTree(pool.Root()) << "\n";
        out << "format: " << pool.FormatKind() << " " << pool.FormatDigits() << "\n";
    }
    // Runs whatever the result, so messages of a parse that succeeded are shown as well.
    for (const std::string& message : messages)
        out << "error: " << message << "\n";
    return result == 0 ? 0 : 1;
}

// What follows --eval. An empty string means that the option was not given, and the checks in
// ParseEvalOptions and Evaluate rest on that.
struct EvalOptions {
    std::string text;
    std::string project;
    std::string image;
    std::string port;
    std::string chip;
    // Register index and value, in the order given; they are applied in that order.
    std::vector<std::pair<int, uint32_t>> registers;
};

// "NAME=HEX" with a register name of the cache ("DP0H", "bp"); false for anything else.
bool ParseRegisterOption(std::string_view option, std::pair<int, uint32_t>& result) {
    const size_t equals = option.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view name = option.substr(0, equals);
    const std::string_view digits = option.substr(equals + 1);
    // Eight hex digits are 32 bits, so "FFFFFFFF" is the largest value and the conversion below
    // can neither overflow nor throw for lack of digits. A prefix as in "0x10" is refused, because
    // x is no hex digit.
    if (digits.empty() || digits.size() > 8 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return false;
    for (int index = 0; index < qor::CoreRegister::Count; ++index) {
        if (qor::StrEqualNoCase(name, qor::CoreRegisterName(index))) {
            // "bp=1F" gives the index of BP and 31; the case of the name does not matter.
            result = {index, static_cast<uint32_t>(std::stoul(std::string(digits), nullptr, 16))};
            return true;
        }
    }
    return false;
}

// False when the arguments after "--eval TEXT" are not its options.
bool ParseEvalOptions(const std::vector<std::string_view>& args, EvalOptions& options) {
    // The caller has made sure that there are at least two arguments.
    options.text = args[1];
    // Every option has exactly one value, so the loop goes in pairs, and an option left without
    // one is refused.
    for (size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return false;
        if (args[i] == "--project") {
            options.project = args[i + 1];
        } else if (args[i] == "--image") {
            options.image = args[i + 1];
        } else if (args[i] == "--port") {
            options.port = args[i + 1];
        } else if (args[i] == "--chip") {
            options.chip = args[i + 1];
        } else if (args[i] == "--reg") {
            std::pair<int, uint32_t> value;
            if (!ParseRegisterOption(args[i + 1], value))
                return false;
            options.registers.push_back(value);
        } else {
            return false;
        }
    }
    // A live chip has its own memory and registers; a profile is needed to link to it.
    if (!options.port.empty())
        return options.image.empty() && options.registers.empty() && !options.chip.empty();
    // Without a port a profile would have no effect, so it is refused rather than ignored.
    return options.chip.empty();
}

// The common end of both kinds of evaluation. value.text carries the value or the reason why there
// is none, and `ok` picks the label and the exit status.
int PrintValue(const std::string& text, qor::CBuild& build, qor::ITargetAccess& target, std::ostream& out) {
    std::vector<std::string> errors;
    qor::DbgExpressionContext context(build.Info(), target, errors);
    context.SetMap(&build.Map());
    const qor::DbgValueText value = qor::EvaluateDbgValueText(text, context);
    out << (value.ok ? "value: " : "error: ") << value.text << "\n";
    return value.ok ? 0 : 1;
}

// Links to the chip behind the port and evaluates over its memory.
int EvaluateOnChip(const EvalOptions& options, qor::CBuild& build, qor::PromptIf& prompt, std::ostream& out) {
    qor::TargetProfile profile;
    // A result that holds something is the failure here; an empty one means that the profile was
    // read.
    if (qor::ParseTargetProfile(profile, options.chip).has_value()) {
        std::cerr << "qordbg-dump: cannot read the target profile " << options.chip << "\n";
        return 2;
    }
    // Holds the opener that the link refers to, so it has to be declared before the link and
    // outlive it.
    const qor::PortChoice port = qor::ChoosePort(options.port);
    qor::MonotonicClock clock;
    qor::MSComm link(*port.opener, prompt, clock);
    const int linked = link.ConnectChip(nullptr, port.number, false, profile, 0, 0);
    if (linked != qor::MSComm::LinkOk) {
        std::cerr << "qordbg-dump: " << qor::MSComm::ErrorText(linked) << "\n";
        // Closed after a failed connection as well, as on the way out below.
        link.Close(false);
        return 1;
    }
    int status = 1;
    {
        // The inner scope ends the target before the link it works through is closed.
        qor::TargetAccess target(link);
        target.BindChip(profile);
        // The monitor holds the core once it answers.
        target.SetRunState(qor::ITargetAccess::RunStateHalted);
        status = PrintValue(options.text, build, target, out);
    }
    link.Close(false);
    return status;
}

int Evaluate(const EvalOptions& options, std::ostream& out) {
    qor::ConsolePrompt prompt(std::cerr);
    qor::LineDatabase lines;
    qor::CBuild build(prompt, lines);
    std::vector<std::string> debugOutput;
    build.SetDebugOutput([&debugOutput](const std::string& line) { debugOutput.push_back(line); });
    // The project is optional. Without one the build stays as constructed, and the expression is
    // evaluated with no project's names.
    if (!options.project.empty()) {
        std::string folder;
        std::string image;
        if (int status = LoadProject(options.project, build, folder, image); status != 0)
            return status;
    }
    // Decided before any image is read; ParseEvalOptions has already refused --image and --reg
    // together with a port.
    if (!options.port.empty())
        return EvaluateOnChip(options, build, prompt, out);
    qor::ProgramImage image;
    if (!options.image.empty()) {
        std::string error;
        // The length is tested first because size() - 4 would wrap around for a shorter name and
        // substr would throw. For "FW.HEX" it is 2, and ".HEX" matches without regard to case.
        const bool hex = options.image.size() >= 4 &&
                         qor::StrEqualNoCase(std::string_view(options.image).substr(options.image.size() - 4), ".hex");
        if (!(hex ? image.LoadHexFile(options.image, error) : image.LoadBinaryFile(options.image, error))) {
            std::cerr << "qordbg-dump: " << error << "\n";
            return 2;
        }
    }
    // With no --image this works over an empty image, which still allows expressions that need
    // only registers or constants.
    qor::MemoryImageTarget target(image);
    for (const auto& [index, value] : options.registers)
        target.SetRegisterValue(index, value);
    return PrintValue(options.text, build, target, out);
}

int Run(int argc, char** argv) {
    // Views into argv, which lasts as long as the program, so they can be passed on without
    // copies.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Usage;
        return 0;
    }
    if (args.size() == 1 && !args[0].starts_with("-"))
        return DumpProject(std::string(args[0]), std::cout);
    // Tested before the check for exactly two arguments below, since --eval may be followed by
    // more.
    if (args.size() >= 2 && args[0] == "--eval") {
        EvalOptions options;
        if (!ParseEvalOptions(args, options)) {
            std::cerr << Usage;
            return 2;
        }
        return Evaluate(options, std::cout);
    }
    if (args.size() != 2 || args[0] != "--dump-expr") {
        std::cerr << Usage;
        return 2;
    }
    // The text is taken as it is, so an expression may begin with a dash, as in --dump-expr "-1".
    return DumpExpression(args[1], std::cout);
}

} // namespace

int main(int argc, char** argv) {
    return qor::cli::ExitStatusAfterOutput("qordbg-dump", Run(argc, argv));
}
