// The attributes of a source line and the rules for copying them.
#include "common/AsmSourceLine.h"

#include <algorithm>

namespace qor {
namespace {

const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

const std::vector<std::string>& NoMessages() {
    static const std::vector<std::string> none;
    return none;
}

} // namespace

AsmSourceLine::AsmSourceLine(const AsmSourceLine& other)
    : text(other.text), fileLine(other.fileLine), originLine(other.originLine), generated(other.generated),
      directive(other.directive), conditional(other.conditional), longForm(other.longForm) {
    if (other.Notes())
        Attach(std::make_unique<LineNotes>(*other.Notes()));
}

AsmSourceLine::AsmSourceLine(AsmSourceLine&& other)
    : text(std::move(other.text)), fileLine(other.fileLine), originLine(other.originLine), generated(other.generated),
      directive(other.directive), conditional(other.conditional), longForm(other.longForm) {
    TakeNotes(other);
}

AsmSourceLine& AsmSourceLine::operator=(const AsmSourceLine& other) {
    if (this != &other) {
        AsmSourceLine copy(other);
        *this = std::move(copy);
    }
    return *this;
}

AsmSourceLine& AsmSourceLine::operator=(AsmSourceLine&& other) {
    if (this != &other) {
        DropNotes();
        text = std::move(other.text);
        CopyPlaceAndFlags(other);
        TakeNotes(other);
    }
    return *this;
}

void AsmSourceLine::TakeNotes(AsmSourceLine& other) {
    if (LineNotes* notes = other.Notes()) {
        text.SetAttachment(notes);
        other.text.SetAttachment(nullptr);
    }
}

const std::string& AsmSourceLine::FileName() const {
    return Notes() ? Notes()->fileName : EmptyName();
}

const std::vector<std::string>& AsmSourceLine::Messages() const {
    return Notes() ? Notes()->messages : NoMessages();
}

AsmSourceLine::LineNotes& AsmSourceLine::MutableNotes() {
    if (!Notes())
        Attach(std::make_unique<LineNotes>());
    return *Notes();
}

void AsmSourceLine::DropEmptyNotes() {
    if (Notes() && Notes()->fileName.empty() && Notes()->messages.empty())
        DropNotes();
}

void AsmSourceLine::Attach(std::unique_ptr<LineNotes> notes) {
    text.SetAttachment(notes.get()); // should moving the text to a heap block fail, the notes go
    notes.release();
}

void AsmSourceLine::DropNotes() {
    delete Notes();
    text.SetAttachment(nullptr);
}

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
    text.Prepend(c);
}

void AsmSourceLine::SetFile(std::string_view name, int32_t line) {
    if (name.empty()) {
        ClearFileName();
        return;
    }
    MutableNotes().fileName.assign(name);
    fileLine = line;
}

void AsmSourceLine::ClearFileName() {
    if (!Notes())
        return;
    Notes()->fileName.clear();
    DropEmptyNotes();
}

void AsmSourceLine::AddMessage(std::string_view message) {
    if (message.empty())
        return;
    const std::vector<std::string>& messages = Messages();
    if (std::find(messages.begin(), messages.end(), message) != messages.end())
        return;
    MutableNotes().messages.emplace_back(message);
}

void AsmSourceLine::ClearMessages() {
    if (!Notes())
        return;
    Notes()->messages.clear();
    DropEmptyNotes();
}

void AsmSourceLine::ClearAttributes() {
    DropNotes();
    fileLine = -1;
    originLine = -1;
    generated = directive = conditional = longForm = false;
}

void AsmSourceLine::CopyAttributes(const AsmSourceLine& other) {
    if (this == &other)
        return;
    ClearAttributes();
    for (const std::string& message : other.Messages())
        AddMessage(message);
    if (!other.FileName().empty())
        MutableNotes().fileName = other.FileName();
    CopyPlaceAndFlags(other);
}

void AsmSourceLine::CopyPlaceAndFlags(const AsmSourceLine& other) {
    fileLine = other.fileLine;
    originLine = other.originLine;
    generated = other.generated;
    directive = other.directive;
    conditional = other.conditional;
    longForm = other.longForm;
}

bool AsmSourceLine::HasAttributes() const {
    return Notes() || fileLine >= 0 || originLine >= 0 || generated || directive || conditional || longForm;
}

} // namespace qor
