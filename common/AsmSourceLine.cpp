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
      directive(other.directive), conditional(other.conditional), longForm(other.longForm),
      notes_(other.notes_ ? std::make_unique<Notes>(*other.notes_) : nullptr) {}

AsmSourceLine& AsmSourceLine::operator=(const AsmSourceLine& other) {
    if (this != &other) {
        AsmSourceLine copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const std::string& AsmSourceLine::FileName() const {
    return notes_ ? notes_->fileName : EmptyName();
}

const std::vector<std::string>& AsmSourceLine::Messages() const {
    return notes_ ? notes_->messages : NoMessages();
}

AsmSourceLine::Notes& AsmSourceLine::MutableNotes() {
    if (!notes_)
        notes_ = std::make_unique<Notes>();
    return *notes_;
}

void AsmSourceLine::DropEmptyNotes() {
    if (notes_ && notes_->fileName.empty() && notes_->messages.empty())
        notes_.reset();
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
    if (!notes_)
        return;
    notes_->fileName.clear();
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
    if (!notes_)
        return;
    notes_->messages.clear();
    DropEmptyNotes();
}

void AsmSourceLine::ClearAttributes() {
    notes_.reset();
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
    fileLine = other.fileLine;
    originLine = other.originLine;
    generated = other.generated;
    directive = other.directive;
    conditional = other.conditional;
    longForm = other.longForm;
}

bool AsmSourceLine::HasAttributes() const {
    return notes_ || fileLine >= 0 || originLine >= 0 || generated || directive || conditional || longForm;
}

} // namespace qor
