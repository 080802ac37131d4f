// The diagnostic pattern of the build log and its fallback for messages without text.
#include "build/BuildMessage.h"

#include "common/Numbers.h"
#include "common/RegExp.h"
#include "common/RegExpResult.h"

namespace qor {
namespace {

// Groups count by their opening parenthesis: 3 is the file, 4 its line, 5 the whole optional
// expansion part, 8 and 9 that part's file and line. ParseBuildMessage uses these numbers, so a
// new group here shifts them there.
constexpr const char* Pattern =
    "(!\\S+)\\s+(([^(]+)\\((\\d+)\\)\\:)\\s+((Expanded from|Invoked from)\\s+(\\w+) in\\s+(.*)\\((\\d+)\\))?";

struct CompiledPattern {
    RegExp regExp;
    CompiledPattern() { regExp.Compile(Pattern); }
};

const RegExpProgram* MessagePattern()
{
    // Compiled on the first call and kept, so the program handed out stays valid for later calls.
    static const CompiledPattern compiled;
    return compiled.regExp.getProgram();
}

std::string Group(const RegExpResult& result, int index)
{
    const char* begin = result.getParenBegin(index);
    const char* end = result.getParenEnd(index);
    return begin && end ? std::string(begin, end) : std::string();
}

bool FallbackLocation(BuildMessage& message, std::string_view line)
{
    size_t from = 0;
    for (;;) {
        const size_t open = line.find('(', from);
        if (open == std::string_view::npos) return false;
        const size_t close = line.find(')', open + 1);
        if (close == std::string_view::npos) return false;
        if (close + 1 < line.size() && line[close + 1] == ':') {
            message.location = std::string(line.substr(0, open));
            message.line = DecodeValue(line.substr(open + 1, close - open - 1));
            return true;
        }
        from = close + 1;
    }
}

} // namespace

bool ParseBuildMessage(BuildMessage& message, std::string_view line)
{
    message.line = 0;
    message.expansionLine = 0;
    const RegExpProgram* program = MessagePattern();
    const std::string text(line); // the matcher wants a terminated text
    RegExpResult result;
    if (program && result.Evaluate(program, text.c_str())) {
        // Runs from the start of the whole match to the end of the file name, so "!E x.asm(12): "
        // gives "!E x.asm", the leading word included.
        message.location = std::string(result.getParenBegin(0), result.getParenEnd(3));
        message.line = DecodeValue(Group(result, 4));
        // Group 5 is optional; without it expansionLine keeps the 0 set above.
        if (result.getParenBegin(5)) {
            message.expansionFile = Group(result, 8);
            message.expansionLine = DecodeValue(Group(result, 9));
        }
        return true;
    }
    return FallbackLocation(message, line);
}

} // namespace qor
