// Prototype splitting for the documentation model.
#include "tools/docs/SplitPrototype.h"

namespace qor {
namespace {

// Splits a function prototype into return type, name and arguments by looking for the opening
// parenthesis and the last blank or "*" before it. The parts are filled in only on success, so a
// failed call leaves them as they were.
std::string_view TrimBlanksRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

bool SplitPrototype(std::string_view text, PrototypeParts& parts) {
    std::string line(text);
    // Works on a copy with tabs made blanks, so that the steps below need to look for blanks only.
    for (char& c : line)
        if (c == '\t')
            c = ' ';
    std::string_view view(line);
    while (!view.empty() && view.front() == ' ')
        view.remove_prefix(1);
    const size_t open = view.find('(');
    if (open == std::string_view::npos)
        return false;
    const std::string_view beforeOpen = TrimBlanksRight(view.substr(0, open));
    // In "int *Foo( int a )" the last "*" is at 4, so the name starts at 5 and "int *" stays the
    // return type.
    const size_t nameStart =
        beforeOpen.find_last_of(" *") == std::string_view::npos ? 0 : beforeOpen.find_last_of(" *") + 1;
    const std::string_view name = beforeOpen.substr(nameStart);
    const std::string_view returnType = TrimBlanksRight(beforeOpen.substr(0, nameStart));
    // Text without a type before the name, such as "Foo(1)", is not taken as a prototype.
    if (name.empty() || returnType.empty())
        return false;
    std::string_view arguments = view.substr(open + 1);
    while (!arguments.empty() && arguments.front() == ' ')
        arguments.remove_prefix(1);
    // Without a closing parenthesis the arguments run to the end of the text.
    if (const size_t close = arguments.find(')'); close != std::string_view::npos)
        arguments = arguments.substr(0, close);
    parts.name = name;
    parts.returnType = returnType;
    parts.arguments = TrimBlanksRight(arguments);
    return true;
}

} // namespace qor
