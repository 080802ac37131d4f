// qordbg-dump: shows the debugger's view of things as text, for golden tests and developers.
// With a project file it loads the map and debug file of the project's current configuration
// as the IDE does and prints the debug information and the line database. --dump-expr prints
// the tokens of a debugger expression and the tree the parser builds from it, or the parser's
// messages.
#include "build/LineDatabase.h"
#include "build/LineDatabaseDump.h"
#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionDump.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/info/CBuild.h"
#include "debug/info/DebugInfo.h"
#include "debug/info/DebugInfoDump.h"
#include "platform/ConsolePrompt.h"
#include "project/ActiveImagePath.h"
#include "project/ProjectFileText.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr const char* Usage = "usage: qordbg-dump PROJECT.dcp\n"
                              "       qordbg-dump --dump-expr TEXT\n"
                              "  PROJECT.dcp       load the map and debug file of the project's current configuration\n"
                              "                    and print the debug information and the line database; paths\n"
                              "                    under the project folder are shown as \"<proj>/...\". Warnings\n"
                              "                    about the debug file go to standard error as \"[box] ...\".\n"
                              "  --dump-expr TEXT  print the tokens of the debugger expression TEXT, one a line\n"
                              "                    (\"token: ...\"), then the tree (\"tree: ...\") and the display\n"
                              "                    format (\"format: KIND DIGITS\"), or the parser's messages\n"
                              "                    (\"error: ...\"). Type names are the scalar keywords; no\n"
                              "                    project's structure tags are known.\n"
                              "Exit status: 0 loaded or parsed, 1 not loaded, not parsed or output failed,\n"
                              "2 bad usage or an unreadable project file.\n";

// Every occurrence of the project folder becomes "<proj>/", so that the text is the same
// wherever the project lies.
std::string WithProjectMarker(std::string text, const std::string& folder) {
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 7))
        text.replace(at, folder.size(), "<proj>/");
    return text;
}

int DumpProject(const std::string& projectArgument, std::ostream& out) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(projectArgument, error);
    if (error) {
        std::cerr << "qordbg-dump: " << projectArgument << ": " << error.message() << "\n";
        return 2;
    }
    const std::string projectFile = absolute.lexically_normal().string();
    qor::ProjectFileText text;
    if (!text.Read(projectFile)) {
        std::cerr << "qordbg-dump: cannot read project file " << projectFile << "\n";
        return 2;
    }
    const std::string image = qor::ActiveImagePath(text, projectFile);
    if (image.empty()) {
        std::cerr << "qordbg-dump: " << projectFile << " names no current configuration with an output folder\n";
        return 2;
    }
    const std::string folder = absolute.parent_path().lexically_normal().string() + "/";

    qor::ConsolePrompt prompt(std::cerr);
    qor::LineDatabase lines;
    qor::CBuild build(prompt, lines);
    std::vector<std::string> debugOutput;
    build.SetDebugOutput([&debugOutput](const std::string& line) { debugOutput.push_back(line); });
    if (!build.LoadDebugFile({image, folder})) {
        std::cerr << "qordbg-dump: " << build.LastError() << "\n";
        return 1;
    }

    const qor::CallStackEntries& entries = build.CallStack();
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
    out.flush();
    return out ? 0 : 1;
}

int DumpExpression(std::string_view text, std::ostream& out) {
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
        do {
            token = lexer.Next(value);
            out << "token: " << qor::FormatDbgToken(token, value) << "\n";
        } while (token != qor::DbgEnd);
    }
    messages.clear();

    qor::DbgNodePool pool;
    qor::DbgExpressionSource source(messages);
    source.SetInput(text, false);
    qor::DbgExpressionLexer lexer(source, pool, info);
    qor::DbgExpr parser;
    int result = qor::ParseDbgExpression(parser, lexer, source);
    if (result == 0) {
        out << "tree: " << qor::DumpDbgTree(pool.Root()) << "\n";
        out << "format: " << pool.FormatKind() << " " << pool.FormatDigits() << "\n";
    }
    for (const std::string& message : messages)
        out << "error: " << message << "\n";
    out.flush();
    if (!out)
        return 1;
    return result == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Usage;
        return std::cout ? 0 : 1;
    }
    if (args.size() == 1 && !args[0].starts_with("-"))
        return DumpProject(std::string(args[0]), std::cout);
    if (args.size() != 2 || args[0] != "--dump-expr") {
        std::cerr << Usage;
        return 2;
    }
    return DumpExpression(args[1], std::cout);
}
