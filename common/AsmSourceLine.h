// One line of assembler source as it moves through preprocessing, macro expansion and the two
// passes: its text, where it came from, the diagnostic lines attached to it and four flags.
// A source holds a line for every line of every file and expansion, so the line stays small:
// a short text lies in the line itself, the file name (on the first line of a file only) and
// the diagnostics (on few lines) live in notes that only those lines allocate and that hang on
// the text's heap block (its attachment), and the origin line and the flags share one word.
#pragma once
#include "common/LineText.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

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
    AsmSourceLine(const AsmSourceLine& other);
    AsmSourceLine& operator=(const AsmSourceLine& other);
    AsmSourceLine(AsmSourceLine&& other);
    AsmSourceLine& operator=(AsmSourceLine&& other);
    ~AsmSourceLine() { delete Notes(); }

    size_t Length() const { return text.size(); }

    // The file the line came from; empty when none.
    const std::string& FileName() const;
    // Diagnostic lines attached to this line, in the order added, without duplicates.
    const std::vector<std::string>& Messages() const;
    bool HasMessages() const { return Notes() && !Notes()->messages.empty(); }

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
    void ClearMessages();
    void ClearAttributes();
    // The other line's attributes; the text stays.
    void CopyAttributes(const AsmSourceLine& other);
    bool HasAttributes() const;

private:
    struct LineNotes {
        std::string fileName;
        std::vector<std::string> messages;
    };

    LineNotes* Notes() const { return static_cast<LineNotes*>(text.Attachment()); }
    LineNotes& MutableNotes();
    // Drops the notes once they hold nothing.
    void DropEmptyNotes();
    void DropNotes();
    void Attach(std::unique_ptr<LineNotes> notes);
    // Takes the other line's notes, leaving it none.
    void TakeNotes(AsmSourceLine& other);
    // The other line's place in its file and its flags.
    void CopyPlaceAndFlags(const AsmSourceLine& other);
};

static_assert(sizeof(AsmSourceLine) <= sizeof(LineText) + 8, "a source line grew past its text and one word");

} // namespace qor
