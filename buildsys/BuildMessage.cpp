// The diagnostic pattern of the build log and its fallback for messages without text.
#include "buildsys/BuildMessage.h"

#include "common/Numbers.h"
#include "common/RegExp.h"
#include "common/RegExpResult.h"

namespace qor {
namespace {

// The location of a diagnostic: kind mark, blanks, "path(line):" and blanks.
constexpr const char* LocationPattern = "(!\\S+)\\s+(([^(]+)\\((\\d+)\\)\\:)\\s+";
// Where a macro behind the message was expanded or invoked. It is looked for anywhere after the
// location: the message's own text comes before it.
constexpr const char* ExpansionPattern = "(Expanded from|Invoked from)\\s+(\\w+) in\\s+(.*)\\((\\d+)\\)";

struct CompiledPatterns {
    RegExp location;
    RegExp expansion;
    CompiledPatterns() {
        location.Compile(LocationPattern);
        expansion.Compile(ExpansionPattern);
    }
};

const CompiledPatterns& Patterns() {
    static const CompiledPatterns compiled;
    return compiled;
}

std::string Group(const RegExpResult& result, int index) {
    const char* begin = result.getParenBegin(index);
    const char* end = result.getParenEnd(index);
    return begin && end ? std::string(begin, end) : std::string();
}

bool FallbackLocation(BuildMessage& message, std::string_view line) {
    size_t from = 0;
    for (;;) {
        const size_t open = line.find('(', from);
        if (open == std::string_view::npos)
            return false;
        const size_t close = line.find(')', open + 1);
        if (close == std::string_view::npos)
            return false;
        if (close + 1 < line.size() && line[close + 1] == ':') {
            message.location = std::string(line.substr(0, open));
            message.line = DecodeValue(line.substr(open + 1, close - open - 1));
            return true;
        }
        from = close + 1;
    }
}

} // namespace

bool ParseBuildMessage(BuildMessage& message, std::string_view line) {
    message.line = 0;
    message.expansionLine = 0;
    const CompiledPatterns& patterns = Patterns();
    const std::string text(line); // the matcher wants a terminated text
    RegExpResult result;
    if (!patterns.location.getProgram() || !result.Evaluate(patterns.location.getProgram(), text.c_str()))
        return FallbackLocation(message, line);
    message.location = std::string(result.getParenBegin(0), result.getParenEnd(3));
    message.line = DecodeValue(Group(result, 4));
    const char* rest = result.getParenEnd(0);
    RegExpResult expansion;
    if (patterns.expansion.getProgram() && expansion.Evaluate(patterns.expansion.getProgram(), text.c_str(), rest)) {
        message.expansionFile = Group(expansion, 3);
        message.expansionLine = DecodeValue(Group(expansion, 4));
    }
    return true;
}

} // namespace qor
