// The attributes of a source line and the rules for copying them.
#include "common/AsmSourceLine.h"

#include <algorithm>

namespace qor {

void AsmSourceLine::Reset() {
    text.clear();
    ClearAttributes();
}

void AsmSourceLine::Assign(const AsmSourceLine& other) {
    if (this == &other)
        return;
    text = other.text;
    CopyAttributes(other);
}

void AsmSourceLine::SetText(std::string_view newText) {
    text.assign(newText);
}

void AsmSourceLine::PrependChar(char c) {
    text.insert(text.begin(), c);
}

void AsmSourceLine::SetFile(std::string_view name, int32_t line) {
    fileName.assign(name);
    if (!name.empty())
        fileLine = line;
}

void AsmSourceLine::AddMessage(std::string_view message) {
    if (message.empty() || std::find(messages.begin(), messages.end(), message) != messages.end())
        return;
    messages.emplace_back(message);
}

void AsmSourceLine::ClearAttributes() {
    messages.clear();
    fileName.clear();
    fileLine = -1;
    originLine = -1;
    generated = directive = conditional = longForm = false;
}

void AsmSourceLine::CopyAttributes(const AsmSourceLine& other) {
    if (this == &other)
        return;
    ClearAttributes();
    for (const std::string& message : other.messages)
        AddMessage(message);
    fileName = other.fileName;
    fileLine = other.fileLine;
    originLine = other.originLine;
    generated = other.generated;
    directive = other.directive;
    conditional = other.conditional;
    longForm = other.longForm;
}

bool AsmSourceLine::HasAttributes() const {
    return !fileName.empty() || !messages.empty() || fileLine >= 0 || originLine >= 0 || generated || directive ||
           conditional || longForm;
}

} // namespace qor
