// Reading the functions and jump tables of a text for the meaning check. It reads the lines on
// its own terms (no optimiser helper), so that the check does not share the optimiser's reading.
#include "tests/optimiser/support/TextUnit.h"

#include <sstream>

namespace qor::test {

namespace {

struct Fields {
    std::string label;
    std::string mnemonic;
    std::string operand;
};

// The line without its comment, tabs as blanks, trailing blanks removed.
std::string Clean(const std::string& raw) {
    std::string line = raw.substr(0, raw.find(';'));
    for (char& c : line)
        if (c == '\t' || c == '\r')
            c = ' ';
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

Fields Split(const std::string& line) {
    Fields fields;
    std::istringstream words(line);
    if (!line.empty() && line[0] != ' ')
        words >> fields.label;
    words >> fields.mnemonic;
    std::string rest;
    while (words >> rest)
        fields.operand += rest;
    return fields;
}

int ReturnKindOfType(const std::string& type) {
    // "fI": the letter after the function marker names the result.
    if (type.size() < 2)
        return 1;
    switch (type[1]) {
    case 'V':
        return 0;
    case 'l':
    case 'L':
        return 2;
    case 'S':
        return type.size() == 2 ? 1 : 0;
    default:
        return 1;
    }
}

} // namespace

TextUnit ReadTextUnit(const std::vector<std::string>& text) {
    TextUnit unit;
    TextFunction* open = nullptr;
    std::string tableLabel;
    for (const std::string& raw : text) {
        const std::string line = Clean(raw);
        if (line.empty())
            continue;
        const Fields fields = Split(line);
        if (fields.mnemonic == ".dbfunc") {
            // " .dbfunc SCOPE NAME LABEL TYPE"
            std::istringstream words(line);
            std::vector<std::string> parts;
            for (std::string word; words >> word;)
                parts.push_back(word);
            TextFunction function;
            function.name = parts.size() > 2 ? "_" + parts[2] : "?";
            function.returnKind = parts.size() > 4 ? ReturnKindOfType(parts[4]) : 1;
            unit.functions.push_back(std::move(function));
            open = &unit.functions.back();
            tableLabel.clear();
            continue;
        }
        if (fields.mnemonic == ".dbend" || fields.mnemonic == ".area") {
            open = nullptr;
            tableLabel.clear();
            continue;
        }
        if (fields.mnemonic.starts_with('.'))
            continue;
        if (fields.mnemonic == "DW") {
            // The callee word behind an emulated extended call is code; every other run of
            // words is a table.
            if (open && fields.label.empty() && !open->lines.empty() &&
                Clean(open->lines.back()).find("__XCALL") != std::string::npos) {
                open->lines.push_back(line);
                continue;
            }
            if (!fields.label.empty())
                tableLabel = fields.label;
            if (!tableLabel.empty())
                unit.tables[tableLabel].push_back(fields.operand);
            continue;
        }
        if (fields.mnemonic.empty()) {
            tableLabel = fields.label;
        } else {
            tableLabel.clear();
            if (fields.mnemonic == "EXTRN" || fields.mnemonic == "PUBLIC" || fields.mnemonic == "DS" ||
                fields.mnemonic == "DB")
                continue;
        }
        if (open)
            open->lines.push_back(line);
    }
    return unit;
}

const TextFunction* FindFunction(const TextUnit& unit, const std::string& name) {
    for (const TextFunction& function : unit.functions)
        if (function.name == name)
            return &function;
    return nullptr;
}

} // namespace qor::test
