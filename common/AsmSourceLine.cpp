// The attributes of a source line and the rules for copying them.
#include "common/AsmSourceLine.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>

namespace qor {

bool LineMessages::Contains(std::string_view message) const {
    return std::find(begin(), end(), message) != end();
}

// The block is raw storage longer than a LineNotes, with the head constructed in place, so it is
// released the same way: the destructor first, then the plain operator delete that matches
// MakeNotes.
void AsmSourceLine::FreeNotes::operator()(LineNotes* notes) const {
    notes->~LineNotes();
    ::operator delete(notes);
}

const std::string* AsmSourceLine::InternedName(std::string_view name) {
    // Never freed: lines are copied between sources and outlive them, and a process sees few
    // distinct file names. The set's nodes stay put, so the strings do. The table is the one
    // state that lines share, so a lock keeps lines usable from any thread; it is taken only
    // where a line's file changes.
    static auto* const names = new std::set<std::string, std::less<>>;
    static std::mutex lock;
    const std::lock_guard guard(lock);
    auto found = names->find(name);
    if (found == names->end())
        found = names->emplace(name).first;
    return &*found;
}

// Head and message bytes come from one allocation. The limit exists because capacity and used are
// 32-bit fields; the new block starts with no name, no messages and used 0.
AsmSourceLine::NotesPtr AsmSourceLine::MakeNotes(size_t capacity) {
    if (capacity > std::numeric_limits<uint32_t>::max())
        throw std::length_error("a source line's messages longer than 4 GiB");
    NotesPtr notes(::new (::operator new(sizeof(LineNotes) + capacity)) LineNotes);
    notes->capacity = static_cast<uint32_t>(capacity);
    return notes;
}

// The clone gets just the bytes in use and no spare room, so the next message added to it moves to
// a larger block.
AsmSourceLine::NotesPtr AsmSourceLine::CloneNotes(LineNotes& notes) {
    NotesPtr clone = MakeNotes(notes.used);
    clone->fileName = notes.fileName;
    clone->count = notes.count;
    clone->used = notes.used;
    if (notes.used != 0)
        std::memcpy(clone->MessageBytes(), notes.MessageBytes(), notes.used);
    return clone;
}

AsmSourceLine::AsmSourceLine(AsmSourceLine&& other)
    : text(std::move(other.text)), fileLine(other.fileLine), originLine(other.originLine), generated(other.generated),
      directive(other.directive), conditional(other.conditional), longForm(other.longForm) {
    TakeNotes(other);
}

// The copy is completed before this line is touched, so a failure while copying leaves the old
// text and notes in place.
AsmSourceLine& AsmSourceLine::operator=(const AsmSourceLine& other) {
    if (this != &other) {
        AsmSourceLine copy(other);
        *this = std::move(copy);
    }
    return *this;
}

AsmSourceLine& AsmSourceLine::operator=(AsmSourceLine&& other) {
    if (this != &other) {
        // The notes block is reachable only through the text's attachment, so it must be freed
        // before the text is replaced.
        DropNotes();
        text = std::move(other.text);
        CopyPlaceAndFlags(other);
        TakeNotes(other);
    }
    return *this;
}

// This line must have no notes block of its own, since the pointer to it would be overwritten and
// the block lost.
void AsmSourceLine::TakeNotes(AsmSourceLine& other) {
    if (void* attachment = other.text.Attachment()) {
        text.SetAttachment(attachment);
        // Cleared only after this line holds the attachment: if setting it fails, the other line
        // still owns the block, and afterwards just one of them frees it.
        other.text.SetAttachment(nullptr);
    }
}

void AsmSourceLine::AttachName(const std::string* name) {
    text.SetAttachment(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(name) | NameOnlyBit));
}

// A notes block has one owner and is cloned; an interned name is shared by pointer.
void AsmSourceLine::AttachCopyOf(const AsmSourceLine& other) {
    if (LineNotes* notes = other.Notes())
        Attach(CloneNotes(*notes));
    else if (const std::string* name = other.Name())
        AttachName(name);
}

AsmSourceLine::LineNotes& AsmSourceLine::NotesWithRoom(size_t extra) {
    LineNotes* old = Notes();
    // used never exceeds capacity, so this unsigned subtraction cannot wrap.
    if (old && old->capacity - old->used >= extra)
        return *old;
    // Doubling keeps repeated additions cheap. A first message of 20 bytes needs 24 with its
    // length and gets exactly that; a second of 10 bytes needs 14 more, and max(24 + 14, 48) gives
    // a block of 48.
    NotesPtr grown = MakeNotes(old ? std::max<size_t>(old->used + extra, 2 * size_t{old->capacity}) : extra);
    if (!old) {
        // The reference is taken before the pointer is moved away; the block itself stays where it
        // is.
        LineNotes& fresh = *grown;
        fresh.fileName = Name(); // a name alone gives way to the block that now holds it
        Attach(std::move(grown));
        return fresh;
    }
    grown->fileName = old->fileName;
    grown->count = old->count;
    grown->used = old->used;
    if (old->used != 0)
        std::memcpy(grown->MessageBytes(), old->MessageBytes(), old->used);
    FreeNotes()(old);
    text.SetAttachment(grown.get()); // the text carries an attachment already: this cannot fail
    return *grown.release();
}

void AsmSourceLine::DropEmptyNotes() {
    LineNotes* notes = Notes();
    if (!notes || notes->count != 0)
        return;
    // The name pointer is read out of the block before the block is freed.
    if (const std::string* name = notes->fileName) {
        FreeNotes()(notes);
        AttachName(name); // the text stays where an attachment keeps it: this cannot fail
    } else {
        DropNotes();
    }
}

void AsmSourceLine::Attach(NotesPtr notes) {
    text.SetAttachment(notes.get()); // should moving the text to a heap block fail, the notes go
    notes.release();
}

void AsmSourceLine::DropNotes() {
    if (!text.Attachment())
        return;
    // Notes() is null for a name alone: the interned string is then left alone and only the
    // pointer to it is cleared.
    if (LineNotes* notes = Notes())
        FreeNotes()(notes);
    text.SetAttachment(nullptr);
}

std::string_view AsmSourceLine::Settled(std::string_view bytes, std::string& copy) const {
    // std::less orders pointers into unrelated objects, which the built-in < does not guarantee.
    const std::less<const char*> before;
    auto within = [&](const char* begin, size_t size) {
        return !before(bytes.data(), begin) && before(bytes.data(), begin + size);
    };
    const LineNotes* notes = Notes();
    // Only the start of the bytes is tested. The extra 1 also counts a view that begins right at
    // the end of the text.
    if (within(text.data(), text.size() + 1) ||
        (notes && within(reinterpret_cast<const char*>(notes), sizeof(LineNotes) + notes->capacity))) {
        copy.assign(bytes);
        return copy;
    }
    return bytes;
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
    const std::string* interned = Name();
    // When the name is unchanged, neither the lock nor the attachment is touched and just the line
    // number is updated.
    if (!interned || *interned != name) {
        interned = InternedName(name); // before the line changes: the name may lie in its text
        if (LineNotes* notes = Notes())
            notes->fileName = interned;
        else
            AttachName(interned);
    }
    fileLine = line;
}

// With a notes block only its name goes and the messages stay; otherwise an attachment can only be
// a name alone, which is simply removed.
void AsmSourceLine::ClearFileName() {
    if (LineNotes* notes = Notes()) {
        notes->fileName = nullptr;
        DropEmptyNotes();
    } else if (text.Attachment()) {
        text.SetAttachment(nullptr);
    }
}

void AsmSourceLine::AddMessage(std::string_view message) {
    if (message.empty() || HasMessage(message))
        return;
    if (message.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("a message longer than 4 GiB");
    std::string owned;
    // This must precede NotesWithRoom, which can free the old block or move the text the message
    // points into.
    message = Settled(message, owned);
    const auto length = static_cast<uint32_t>(message.size());
    LineNotes& notes = NotesWithRoom(sizeof length + length);
    char* at = notes.MessageBytes() + notes.used;
    // Lengths are copied bytewise because they fall at any offset: after "ab" used is 6, so the
    // length of a following "cde" starts there and used becomes 13.
    std::memcpy(at, &length, sizeof length);
    std::memcpy(at + sizeof length, message.data(), length);
    notes.used += static_cast<uint32_t>(sizeof length + length);
    ++notes.count;
}

// Needs an existing notes block, which ClearMessages checks before calling. A file name in the
// block survives as the attachment alone.
void AsmSourceLine::DropMessages() {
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
    // Without this test, clearing the attributes would also wipe the source of the copy.
    if (this == &other)
        return;
    ClearAttributes();
    AttachCopyOf(other);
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
    return text.Attachment() || fileLine >= 0 || originLine >= 0 || generated || directive || conditional || longForm;
}

} // namespace qor
