// One line of assembler source as it moves through preprocessing, macro expansion and the two
// passes: its text, where it came from, the diagnostic lines attached to it and four flags.
// A source holds a line for every line of every file and expansion, so the line stays small:
// a short text lies in the line itself, the origin line and the flags share one word, and the
// rare file name (on the first line of a file and the line after an include only) and
// diagnostics hang on the text (its attachment). A line with only a name points
// there at the name itself; a line with messages points at a notes block: the name, then the
// messages packed one after another, each after its length (a long run can warn on nearly
// every line). Names are interned for the life of the process, so every line of a file and
// every include of it names one string, and a line keeps its name whichever source it is
// copied into and whatever becomes of the source it came from.
#pragma once
#include "common/LineText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

// The diagnostic lines attached to a source line, read where the line keeps them: valid until
// the line's messages change.
class LineMessages {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        explicit Iterator(const char* at) : at_(at) {}
        std::string_view operator*() const { return std::string_view(at_ + sizeof(uint32_t), Length()); }
        Iterator& operator++() {
            at_ += sizeof(uint32_t) + Length();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const = default;

    private:
        uint32_t Length() const {
            uint32_t length;
            std::memcpy(&length, at_, sizeof length);
            return length;
        }

        const char* at_ = nullptr;
    };

    LineMessages() = default;
    LineMessages(const char* first, const char* end, size_t count) : first_(first), end_(end), count_(count) {}

    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(end_); }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view front() const { return *begin(); }
    bool Contains(std::string_view message) const;

private:
    const char* first_ = nullptr;
    const char* end_ = nullptr;
    size_t count_ = 0;
};

class AsmSourceLine {
public:
    LineText text;
    // Line number (from 1) in FileName(); -1 when none.
    int32_t fileLine = -1;
    // The line a generated line was derived from (a TRACE statement, a macro body line); -1 when
    // none. It shares a word with the flags below: the line holds 24 bytes, not 32.
    int32_t originLine : 28 = -1;
    // Produced by the assembler itself (preprocessor, macros, TRACE, C support, jump fixing).
    bool generated : 1 = false;
    // Disabled by a '$' in front: the passes skip it, the listing shows it.
    bool directive : 1 = false;
    // Produced by conditional assembly.
    bool conditional : 1 = false;
    // Pass 1 gave the statement its long encoding; pass 2 must do the same.
    bool longForm : 1 = false;

    AsmSourceLine() = default;
    explicit AsmSourceLine(std::string_view lineText) : text(lineText) {}
    // A text inside a larger buffer (see LineText).
    AsmSourceLine(std::string_view lineText, size_t readable) : text(lineText, readable) {}
    // Inline: the preprocessor copies most lines, and few of them have notes.
    AsmSourceLine(const AsmSourceLine& other)
        : text(other.text), fileLine(other.fileLine), originLine(other.originLine), generated(other.generated),
          directive(other.directive), conditional(other.conditional), longForm(other.longForm) {
        if (other.text.Attachment())
            AttachCopyOf(other);
    }
    AsmSourceLine& operator=(const AsmSourceLine& other);
    AsmSourceLine(AsmSourceLine&& other);
    AsmSourceLine& operator=(AsmSourceLine&& other);
    ~AsmSourceLine() {
        if (Notes()) // most lines have none: no call
            DropNotes();
    }

    size_t Length() const { return text.size(); }

    // The file the line came from; empty when none.
    const std::string& FileName() const {
        const std::string* name = Name();
        return name ? *name : NoName;
    }
    // Diagnostic lines attached to this line, in the order added, without duplicates.
    LineMessages Messages() const {
        LineNotes* notes = Notes();
        if (!notes)
            return {};
        const char* first = notes->MessageBytes();
        return LineMessages(first, first + notes->used, notes->count);
    }
    bool HasMessages() const { return Notes() && Notes()->count != 0; }
    bool HasMessage(std::string_view message) const { return Messages().Contains(message); }

    // Back to an empty line without attributes.
    void Reset();
    // The other line's text and attributes.
    void Assign(const AsmSourceLine& other);
    void SetText(std::string_view newText);
    void PrependChar(char c);
    // A file name with its line number; an empty name clears the name and keeps the number.
    void SetFile(std::string_view name, int32_t line);
    void ClearFileName();
    // Adds the text unless it is empty or already attached.
    void AddMessage(std::string_view message);
    // Inline: the listing clears every line's messages, and few lines have notes.
    void ClearMessages() {
        if (Notes())
            DropMessages();
    }
    void ClearAttributes();
    // The other line's attributes; the text stays.
    void CopyAttributes(const AsmSourceLine& other);
    bool HasAttributes() const;

private:
    // The head of the notes block; the messages follow it.
    struct LineNotes {
        const std::string* fileName = nullptr; // interned; null when none
        uint32_t count = 0;
        uint32_t used = 0; // bytes of messages
        uint32_t capacity = 0;
        char* MessageBytes() { return reinterpret_cast<char*>(this + 1); }
    };
    struct FreeNotes {
        void operator()(LineNotes* notes) const;
    };
    using NotesPtr = std::unique_ptr<LineNotes, FreeNotes>;
    static inline const std::string NoName;

    // An attachment with this bit set is an interned name alone, not a notes block (both are at
    // least pointer-aligned, so the bit is free).
    static constexpr uintptr_t NameOnlyBit = 1;

    // The interned copy of a non-empty name: equal names give the same string.
    static const std::string* InternedName(std::string_view name);
    static NotesPtr MakeNotes(size_t capacity);
    static NotesPtr CloneNotes(LineNotes& notes);
    static bool NameOnly(const void* attachment) {
        return (reinterpret_cast<uintptr_t>(attachment) & NameOnlyBit) != 0;
    }
    LineNotes* Notes() const {
        void* attachment = text.Attachment();
        return NameOnly(attachment) ? nullptr : static_cast<LineNotes*>(attachment);
    }
    const std::string* Name() const {
        void* attachment = text.Attachment();
        if (!attachment)
            return nullptr;
        if (NameOnly(attachment))
            return reinterpret_cast<const std::string*>(reinterpret_cast<uintptr_t>(attachment) & ~NameOnlyBit);
        return static_cast<LineNotes*>(attachment)->fileName;
    }
    // The name alone as the attachment, in place of any notes block (which must be freed first).
    void AttachName(const std::string* name);
    // The other line's name and messages, this line having none.
    void AttachCopyOf(const AsmSourceLine& other);
    // The notes, in a block with room for that many more bytes of messages.
    LineNotes& NotesWithRoom(size_t extra);
    // The bytes, or a copy of them in `copy` when they lie in this line's text or notes, which
    // making room for notes moves (most messages lie elsewhere: no copy for them; interned
    // names never move).
    std::string_view Settled(std::string_view bytes, std::string& copy) const;
    void DropMessages();
    // Drops the notes block once it holds no messages, keeping a name as the attachment alone.
    void DropEmptyNotes();
    // Drops the name and the messages.
    void DropNotes();
    void Attach(NotesPtr notes);
    // Takes the other line's name and notes, leaving it none.
    void TakeNotes(AsmSourceLine& other);
    // The other line's place in its file and its flags.
    void CopyPlaceAndFlags(const AsmSourceLine& other);
};

static_assert(sizeof(AsmSourceLine) <= sizeof(LineText) + 8, "a source line grew past its text and one word");

} // namespace qor
