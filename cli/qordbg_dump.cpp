// qordbg-dump: shows the debugger's view of things as text, for golden tests and developers.
// --dump-expr prints the tokens of a debugger expression and the tree the parser builds
// from it, or the parser's messages.
#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionDump.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/info/DebugInfo.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* Usage = "usage: qordbg-dump --dump-expr TEXT\n"
                              "  --dump-expr TEXT  print the tokens of the debugger expression TEXT, one a line\n"
                              "                    (\"token: ...\"), then the tree (\"tree: ...\") and the display\n"
                              "                    format (\"format: KIND DIGITS\"), or the parser's messages\n"
                              "                    (\"error: ...\"). Type names are the scalar keywords; no\n"
                              "                    project's structure tags are known.\n"
                              "Exit status: 0 parsed, 1 not parsed or output failed, 2 bad usage.\n";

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
    if (args.size() != 2 || args[0] != "--dump-expr") {
        std::cerr << Usage;
        return 2;
    }
    return DumpExpression(args[1], std::cout);
}
