/*
 * Sorts the arguments into an AppCommandLine in a single pass and reports no errors. Options set
 * fields or append command ids, while the first other argument becomes the file name.
 */
#include "shell/app/AppCommandLine.h"

#include "common/TextHelpers.h"

namespace qor {

namespace {

// A command id in decimal, 1 to 65535.
bool ParseCommandId(std::string_view text, uint32_t& id) {
    // Five digits give at most 99999, so the sum below cannot overflow 32 bits.
    if (text.empty() || text.size() > 5)
        return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value == 0 || value > 0xFFFF)
        return false;
    id = value;
    return true;
}

} // namespace

AppCommandLine ParseAppCommandLine(const std::vector<std::string>& args) {
    AppCommandLine line;
    uint32_t id = 0;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // A lone "-" is too short for an option and counts as a file name.
        if (options && arg.size() > 1 && arg[0] == '-') {
            // One or two dashes are equal: "-quit" and "--quit" give the same name.
            std::string_view name = std::string_view(arg).substr(arg[1] == '-' ? 2 : 1);
            std::string_view value;
            // Only the first '=' splits, so "--report=a=b" has the value "a=b".
            size_t equals = name.find('=');
            if (equals != std::string_view::npos) {
                value = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
            if (StrEqualNoCase(name, "Embedding") || StrEqualNoCase(name, "Automation"))
                line.embedded = true;
            else if (name == "screenshot")
                line.screenshotPath = value;
            else if (name == "report")
                line.reportPath = value;
            else if (name == "quit")
                line.quitAfterStart = true;
            else if (name == "command" && ParseCommandId(value, id))
                line.commands.push_back(id);
            // Unknown options and commands with an invalid id end here too, so they are never
            // taken for the file name.
            continue;
        }
        if (line.fileName.empty())
            line.fileName = arg;
    }
    return line;
}

} // namespace qor
