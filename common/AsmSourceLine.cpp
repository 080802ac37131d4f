// The attributes of a source line and the rules for copying them.
#include "common/AsmSourceLine.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace qor {
namespace {

const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

// True when the text begins in the given bytes.
bool BeginsWithin(std::string_view text, const void* bytes, size_t size) {
    const auto at = reinterpret_cast<uintptr_t>(text.data());
    const auto begin = reinterpret_cast<uintptr_t>(bytes);
    return at >= begin && at < begin + size;
}

} // namespace

bool LineMessages::Contains(std::string_view message) const {
    return std::find(begin(), end(), message) != end();
}

void AsmSourceLine::FreeNotes::operator()(LineNotes* notes) const {
    notes->~LineNotes();
    ::operator delete(notes);
}

AsmSourceLine::NotesPtr AsmSourceLine::MakeNotes(size_t capacity) {
    if (capacity > std::numeric_limits<uint32_t>::max())
        throw std::length_error("a source line's messages longer than 4 GiB");
    NotesPtr notes(::new (::operator new(sizeof(LineNotes) + capacity)) LineNotes);
    notes->capacity = static_cast<uint32_t>(capacity);
    return notes;
}

AsmSourceLine::NotesPtr AsmSourceLine::CloneNotes(LineNotes& notes) {
    NotesPtr clone = MakeNotes(notes.used);
    clone->fileName = notes.fileName;
    clone->count = notes.count;
    clone->used = notes.used;
    if (notes.used != 0)
        std::memcpy(clone->MessageBytes(), notes.MessageBytes(), notes.used);
    return clone;
}

AsmSourceLine::AsmSourceLine(const AsmSourceLine& other)
    : text(other.text), fileLine(other.fileLine), originLine(other.originLine), generated(other.generated),
      directive(other.directive), conditional(other.conditional), longForm(other.longForm) {
    if (other.Notes())
        Attach(CloneNotes(*other.Notes()));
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

LineMessages AsmSourceLine::Messages() const {
    LineNotes* notes = Notes();
    if (!notes)
        return {};
    const char* first = notes->MessageBytes();
    return LineMessages(first, first + notes->used, notes->count);
}

AsmSourceLine::LineNotes& AsmSourceLine::NotesWithRoom(size_t extra) {
    LineNotes* old = Notes();
    if (old && old->capacity - old->used >= extra)
        return *old;
    NotesPtr grown = MakeNotes(old ? std::max<size_t>(old->used + extra, 2 * size_t{old->capacity}) : extra);
    if (!old) {
        LineNotes& fresh = *grown;
        Attach(std::move(grown));
        return fresh;
    }
    grown->fileName = std::move(old->fileName);
    grown->count = old->count;
    grown->used = old->used;
    if (old->used != 0)
        std::memcpy(grown->MessageBytes(), old->MessageBytes(), old->used);
    FreeNotes()(old);
    text.SetAttachment(grown.get()); // the text is in a heap block already: this cannot fail
    return *grown.release();
}

void AsmSourceLine::DropEmptyNotes() {
    if (Notes() && Notes()->fileName.empty() && Notes()->count == 0)
        DropNotes();
}

void AsmSourceLine::Attach(NotesPtr notes) {
    text.SetAttachment(notes.get()); // should moving the text to a heap block fail, the notes go
    notes.release();
}

void AsmSourceLine::DropNotes() {
    if (!Notes())
        return;
    FreeNotes()(Notes());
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
    // A copy first: the name may view this line's short text or notes, which making room moves.
    const std::string owned(name);
    NotesWithRoom(0).fileName = owned;
    fileLine = line;
}

void AsmSourceLine::ClearFileName() {
    if (!Notes())
        return;
    Notes()->fileName.clear();
    DropEmptyNotes();
}

void AsmSourceLine::AddMessage(std::string_view message) {
    if (message.empty() || HasMessage(message))
        return;
    if (message.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("a message longer than 4 GiB");
    // A copy first when the message views this line's short text or notes, which making room
    // moves. Other messages (a warning on nearly every line of a long run) need none.
    std::string owned;
    const LineNotes* held = Notes();
    if (BeginsWithin(message, &text, sizeof text) ||
        (held && BeginsWithin(message, held, sizeof(LineNotes) + held->capacity))) {
        owned.assign(message);
        message = owned;
    }
    const auto length = static_cast<uint32_t>(message.size());
    LineNotes& notes = NotesWithRoom(sizeof length + length);
    char* at = notes.MessageBytes() + notes.used;
    std::memcpy(at, &length, sizeof length);
    std::memcpy(at + sizeof length, message.data(), length);
    notes.used += static_cast<uint32_t>(sizeof length + length);
    ++notes.count;
}

void AsmSourceLine::ClearMessages() {
    if (!Notes())
        return;
    Notes()->count = 0;
    Notes()->used = 0;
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
    if (other.Notes())
        Attach(CloneNotes(*other.Notes()));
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
