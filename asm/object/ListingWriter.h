// The listing lines of one assembly, for the Kyv and the Wyx assembler alike: each statement
// line that pass 2 composes, shaped for macro expansions, $NOLIST and $NOLIST MACRO, then the
// diagnostics of its source line. Every listed line is registered, with its code address, as
// the next line of the current module of the program symbol directory, so that listing line n
// is the directory's global line n. The assemblers differ only in the column widths of their
// lines and in how they read the source line a statement comes from.
#pragma once
#include "asm/object/PackedLines.h"
#include "asm/object/ProgramSymbolDirectory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class DecodeOptions;
class ReplacingFile;

// Where the columns of one assembler's listing lines end.
struct ListingColumns {
    size_t shortest;         // a shorter line is never listed in short form
    const char* commentLead; // a comment line of an expansion, listed whole
    size_t wordEnd;          // a tab here, after a leading tab, means a word without an address
    size_t addressEnd;       // the tab after the address
    size_t headLength;       // address and first word of a full line
};

// Kyv lines: a 4-digit address and 4-digit words.
inline constexpr ListingColumns KyvListingColumns{2, "\t\t;", 5, 5, 9};
// Wyx lines: a 3-digit address and 6-digit words.
inline constexpr ListingColumns WyxListingColumns{3, "\t\t\t;", 7, 4, 10};

// What the assembler knows of the source line a statement was composed from. A statement
// without one (the head and the totals lines) is listed as it comes.
struct ListedSource {
    bool generated = false; // a line of a macro expansion
    bool directive = false;
    bool conditional = false;
    bool hasMessages = false;
    bool afterDirective = false; // of a generated line: the line before it is a directive (an invocation)
    int32_t tableLine = -1;      // its line in the module's line table, -1 for none
    std::string_view ownText;    // its text before pass 2 composed the statement
    // Compiler output: the first diagnostic of a line that has some, shown at the end of the
    // statement line; empty for none.
    std::string_view errorNote = {};
};

class ListingWriter {
public:
    explicit ListingWriter(const ListingColumns& columns) : columns_(columns) {}
    ListingWriter(const ListingWriter&) = delete;
    ListingWriter& operator=(const ListingWriter&) = delete;
    virtual ~ListingWriter() = default;

    // Lists a statement line at its code address (-1 for none). True when it took a listing
    // line of its own: the last one.
    bool ListStatement(std::string_view text, int32_t address, const ListedSource& source, int32_t macroDebugLevel);
    // Lists a diagnostic of the source line, its operator codes decoded.
    void ListMessage(std::string_view message, int32_t tableLine, const DecodeOptions& decode);
    // Lists a diagnostic known to decode to itself.
    void ListPlainMessage(std::string_view message, int32_t tableLine);
    // A line that belongs to no statement and is not registered.
    void AddUnregistered(std::string_view text) { lines_.Add(text); }

    // The lines, module, $NOLIST and $NOLIST MACRO of a fresh run; a sink is emptied too. An
    // assembler that lists lines of its own beside its statements starts them afresh too.
    virtual void Clear();

    // While a sink is set, the listed lines go on to it as the listing grows, CR LF ended, and
    // leave memory: the listing of a large source is the most an assembly holds. Only the last
    // few lines stay, which an expansion may still join. Null: every line stays.
    void SetSink(ReplacingFile* sink) { sink_ = sink; }
    // Hands on the lines that stayed and lets go of the sink.
    void HandOnRest();
    // With a sink, lines go on once this many are held: the first batch holds lines 0 to
    // SinkBatchLines - 1.
    static constexpr size_t SinkBatchLines = 1024;

    // Without a sink, every line listed; with one, the last few only.
    const PackedLines& Lines() const { return lines_; }
    // Lines listed so far: the listing line index of the next one.
    int32_t Count() const { return static_cast<int32_t>(handedOn_ + lines_.Count()); }
    const ProgramModuleRef& Module() const { return module_; }
    void SetModule(ProgramModuleRef module) { module_ = module; }
    void SetOff(bool off) { off_ = off; }
    void SetCompactMacros(bool compact) { compactMacros_ = compact; }

private:
    // The listed form of a statement that is not listed as composed, in composed_: its mark
    // dropped, an expansion line marked or in short form, the error noted; false when nothing
    // is left to list.
    bool Shape(std::string_view text, int32_t address, const ListedSource& source, bool plainExpansion,
               int32_t macroDebugLevel);
    // The short form of an expanded line under $NOLIST MACRO; false when nothing is left to add.
    bool Compact(std::string& listed, const ListedSource& source, int32_t address);
    // Hands on all lines but the last `kept`.
    void HandOn(size_t kept);

    // JoinInvocationLine edits the last line or the one before it.
    static constexpr size_t JoinableLines = 2;

    const ListingColumns columns_;
    PackedLines lines_;
    ReplacingFile* sink_ = nullptr;
    size_t handedOn_ = 0; // lines no longer held
    ProgramModuleRef module_;
    bool off_ = false;
    bool compactMacros_ = false;
    // The line being shaped, kept so that its room is reused from line to line.
    std::string composed_;
};

} // namespace qor
