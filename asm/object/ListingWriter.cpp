#include "asm/object/ListingWriter.h"

#include "common/OperatorBytes.h"
#include "common/ReplacingFile.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <cstdint>

namespace qor {
namespace {

// The short form of an expanded line: nothing when the line is not listed; joinable when it is
// a location that may go in front of the invocation line.
struct CompactLine {
    bool listed = true;
    bool joinable = false;
    std::string text;
};

CompactLine CompactMacroLine(const std::string& text, const ListingColumns& columns) {
    const size_t n = text.size();
    if (n < columns.shortest)
        return {false, false, {}};
    if (text.starts_with(columns.commentLead))
        return {true, false, text};
    if (text[0] == '\t') {
        if (text[1] == '\t' || (n > columns.wordEnd + 1 && text[columns.wordEnd] == '\t'))
            return {false, false, {}};
        return {true, false, text.substr(0, 5) + "\t"};
    }
    const size_t address = columns.addressEnd;
    if (n < address + 1)
        return {false, false, {}};
    if (n > address + 1 && text[address - 1] == '\t' && text[address] == '\t')
        return {true, false, text};
    if (text[address] == '\t')
        return {true, true, text.substr(0, address + 1)};
    if (n < columns.headLength)
        return {false, false, {}};
    return {true, true, text.substr(0, columns.headLength) + "\t"};
}

// True for an expansion line that only steered the expansion (a %, $ or conditional ; line)
// and for an ERROR statement of a macro body, whose message is listed instead.
bool SteersExpansion(std::string_view ownText, bool conditional, std::string_view composed) {
    if (ownText.empty())
        return false;
    const char first = ownText[0];
    return first == '%' || first == '$' || (first == ';' && conditional) || AsciiUpperCopy(composed).find("ERROR") == 3;
}

// The listed form drops a directive's $ and a conditional's ;.
void DropStatementMark(std::string& listed, bool directive, bool conditional) {
    const char mark = directive ? '$' : conditional ? ';' : '\0';
    if (mark == '\0')
        return;
    const size_t at = listed.find(mark);
    if (at != std::string::npos)
        listed.erase(at, 1);
}

// Puts the first location of an expansion in front of its invocation line (the last listed
// line, or the one before a diagnostic); false when the invocation line has no room for it.
bool JoinInvocationLine(PackedLines& listing, std::string_view location) {
    if (listing.Empty())
        return false;
    size_t previous = listing.Count() - 1;
    if (listing[previous].starts_with("!") && previous > 0)
        --previous;
    if (!listing[previous].starts_with("\t\t"))
        return false;
    std::string joined = "M";
    joined += location;
    joined += listing[previous].substr(2);
    listing.Set(previous, joined);
    return true;
}

} // namespace

void ListingWriter::Clear() {
    lines_.Reset();
    handedOn_ = 0;
    // The file holds the last run only.
    if (sink_)
        sink_->Rewind();
    module_ = ProgramModuleRef{};
    off_ = false;
    compactMacros_ = false;
}

void ListingWriter::HandOnRest() {
    if (!sink_)
        return;
    HandOn(0);
    SetSink(nullptr);
}

void ListingWriter::HandOn(size_t kept) {
    const size_t count = lines_.Count() - std::min(kept, lines_.Count());
    // A failed write is kept by the file and fails its commit.
    for (size_t i = 0; i < count; ++i)
        sink_->WriteLine(lines_[i]);
    lines_.KeepLast(lines_.Count() - count);
    handedOn_ += count;
}

bool ListingWriter::Compact(std::string& listed, const ListedSource& source, int32_t address) {
    const CompactLine compact = CompactMacroLine(listed, columns_);
    if (!compact.listed)
        return false;
    listed = compact.text;
    if (compact.joinable && source.afterDirective && JoinInvocationLine(lines_, listed)) {
        module_.SetLineAddress(source.tableLine, address);
        return false;
    }
    return true;
}

bool ListingWriter::Shape(std::string_view text, int32_t address, const ListedSource& source, bool plainExpansion,
                          int32_t macroDebugLevel) {
    std::string& listed = composed_;
    listed.assign(text);
    DropStatementMark(listed, source.directive, source.conditional);
    if (source.generated) {
        if (compactMacros_ && plainExpansion && !Compact(listed, source, address))
            return false;
        if (listed == "\t\t\t\t" && macroDebugLevel == 0)
            return false;
        listed.insert(0, 1, 'M');
    }
    if (!source.errorNote.empty()) {
        listed += "\t; ERROR: ";
        listed += source.errorNote;
    }
    return true;
}

// Every line of a listing passes here: what it calls is compiled into it, so that adding the
// line and its directory record costs no calls, whatever the compiler would weigh on its own.
[[gnu::flatten]] bool ListingWriter::ListStatement(std::string_view text, int32_t address, const ListedSource& source,
                                                   int32_t macroDebugLevel) {
    // Lines that no expansion can join any more go on to the sink.
    if (sink_ && lines_.Count() >= SinkBatchLines)
        HandOn(JoinableLines);
    // Diagnostics and macro debugging keep every line of an expansion in its full form.
    const bool plainExpansion = source.generated && !source.hasMessages && macroDebugLevel == 0;
    // Expansion lines that only steered the expansion, and an ERROR statement of a macro body
    // (its message is listed instead).
    if (plainExpansion && SteersExpansion(source.ownText, source.conditional, text))
        return false;
    if (off_ && !source.hasMessages) {
        if (address != -1)
            module_.AddAddressLine(true, address, source.tableLine);
        return false;
    }

    // Most statements are listed as pass 2 composed them, without a copy to shape first.
    std::string_view listed = text;
    if (source.directive || source.conditional || source.generated || !source.errorNote.empty()) {
        if (!Shape(text, address, source, plainExpansion, macroDebugLevel))
            return false;
        listed = composed_;
    }
    lines_.Add(listed);
    // A line of an embedded program belongs to that program's module.
    if (!listed.starts_with(">"))
        module_.AddListedLine(true, source.tableLine, address);
    return true;
}

void ListingWriter::ListMessage(std::string_view message, int32_t tableLine, const DecodeOptions& decode) {
    // A long run lists a warning under nearly every line, and most of them hold nothing to decode.
    if (DecodesToItself(message)) {
        ListPlainMessage(message, tableLine);
        return;
    }
    composed_.assign(message);
    DecodeLineText(composed_, decode);
    ListPlainMessage(composed_, tableLine);
}

void ListingWriter::ListPlainMessage(std::string_view message, int32_t tableLine) {
    lines_.Add(message);
    module_.AddListedLine(true, tableLine, -1);
}

} // namespace qor
