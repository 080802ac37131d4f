// Trace statements reach the debug file as globals whose names spell the statement: "_2A" or
// "_20", then the file, line, variable, (for "_2A") byte count and format, with every character
// that a symbol name cannot hold written as '_' and two hex digits.
#include "debug/info/DebugInfo.h"

#include "common/Numbers.h"

#include <cstdint>

namespace qor {

using namespace dbginfo;

namespace {

std::string DecodeEscapes(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '_' && i + 2 < name.size() && HexDigitValue(name[i + 1]) >= 0 &&
            HexDigitValue(name[i + 2]) >= 0) {
            text += static_cast<char>(HexDigitValue(name[i + 1]) * 16 + HexDigitValue(name[i + 2]));
            i += 2;
        } else {
            text += name[i];
        }
    }
    return text;
}

// The next blank-separated word; character 31 inside it stands for a blank.
std::string NextWord(std::string_view& text) {
    size_t end = text.find(' ');
    std::string word(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    for (char& c : word) {
        if (c == 31)
            c = ' ';
    }
    return word;
}

} // namespace

void DebugInfo::AddAnnotatedGlobal(std::string_view name, int32_t address, BaseType* type) {
    AnnotatedGlobal global;
    global.shortForm = name.substr(0, 3) == "_20";
    std::string decoded = DecodeEscapes(name);
    std::string_view rest(decoded);
    rest.remove_prefix(1); // the '*' or blank of the kind
    global.fileName = NextWord(rest);
    global.line = LeadingDecimalClamped(NextWord(rest)) - 1;
    global.text = NextWord(rest);
    global.count = global.shortForm ? -1 : LeadingDecimalClamped(NextWord(rest));
    if (rest.size() >= 2 && rest.front() == '\'' && rest.back() == '\'')
        rest = rest.substr(1, rest.size() - 2);
    global.format = std::string(rest);
    global.address = address;
    global.type = type;
    annotated_.push_back(std::move(global));
}

} // namespace qor
