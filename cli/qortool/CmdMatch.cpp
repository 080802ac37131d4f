// "qortool match [-i] PATTERN FILE...": prints the lines that match, with file and line number
// and the matched text, as find in files does.
#include "Commands.h"
#include "common/RegExp.h"
#include "common/RegExpResult.h"
#include "common/SequentialFiles.h"

#include <cstdio>

namespace qor::tool {

// Compiles the pattern once and tries it on each line of every file that opens, counting a line
// once however often the pattern occurs in it. A file that cannot be opened or a line whose
// evaluation fails is reported and skipped, and the search goes on. The exit status is 0 only when
// something matched and nothing failed, and 2 for bad usage or a bad pattern.
int CmdMatch(const Args& args) {
    std::size_t first = 0;
    bool ignoreCase = false;
    if (!args.empty() && args[0] == "-i") {
        ignoreCase = true;
        first = 1;
    }
    // With -i the pattern is args[1], so at least three arguments are needed, otherwise two.
    if (args.size() < first + 2) {
        std::fprintf(stderr, "usage: qortool match [-i] PATTERN FILE...\n");
        return 2;
    }
    const std::string& pattern = args[first];
    RegExp expression;
    if (!expression.Compile(pattern.data(), pattern.data() + pattern.size(), ignoreCase)) {
        std::fprintf(stderr, "qortool: %s\n", expression.getLastError() ? expression.getLastError() : "bad pattern");
        return 2;
    }
    RegExpResult result;
    int matches = 0;
    bool failed = false;
    for (std::size_t f = first + 1; f < args.size(); ++f) {
        SequentialReadFile file;
        std::vector<std::string> lines;
        if (!file.Open(args[f])) {
            std::fprintf(stderr, "qortool: cannot read %s\n", args[f].c_str());
            failed = true;
            continue;
        }
        file.Read(lines);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            if (!result.Evaluate(expression.getProgram(), line.data(), nullptr, line.data() + line.size())) {
                // A false result means either no match or an error; only the error text tells them
                // apart.
                if (result.getLastError()) {
                    std::fprintf(stderr, "qortool: %s(%zu): %s\n", args[f].c_str(), n + 1, result.getLastError());
                    failed = true;
                }
                continue;
            }
            ++matches;
            std::string hit(result.getParenBegin(0), result.getParenEnd(0));
            std::printf("%s(%zu): [%s] %s\n", args[f].c_str(), n + 1, hit.c_str(), line.c_str());
        }
    }
    std::printf("%d matching line(s)\n", matches);
    return failed ? 1 : (matches ? 0 : 1);
}

} // namespace qor::tool
