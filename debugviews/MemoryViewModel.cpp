// Evaluating the memory view's expression, laying out its rows and reading their values.
#include "debugviews/MemoryViewModel.h"

#include "common/Numbers.h"
#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionContext.h"
#include "debug/expr/DbgExpressionEval.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/expr/TargetValue.h"
#include "debug/target/ITargetAccess.h"
#include "debug/target/TargetBreakpointList.h"
#include "platform/LruList.h"
#include "platform/MonotonicClock.h"

#include <algorithm>
#include <cstdio>

namespace qor {

using dbginfo::BaseType;
using dbginfo::TypeKind;

namespace {

// Turns a typed expression into rows of memory values that are read only when a cell is asked for.
// Text passes from TextChanged through the delay in Tick to Evaluate, where Parse builds the tree
// and Resolve finds the location, element type and count and picks one of four modes. Rebuild then
// lays out columns and rows and marks the cached values for a new read. CellText, CellChanged and
// EditCell share that cache through CacheIndex, so its numbering must match what Rebuild sized.
// Refresh resolves the same tree again.
constexpr size_t NoEntry = static_cast<size_t>(-1);
// Members nested this deep or deeper get no column of the table.
constexpr int MaxTableDepth = 20;
// In word mode the address is column 0, the values are columns 1 to 8 and the ASCII text is column
// 9.
constexpr int WordColumns = 8;

// The buffer fits the formats used here, of which "%08X" gives the longest text.
std::string Hex(const char* format, uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Leading blanks, an optional "0x", then hex digits up to the first other character; false
// without a digit.
bool ReadHexText(const std::string& text, uint32_t& value) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos)
        return false;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0)
        at += 2;
    value = 0;
    bool digits = false;
    for (; at < text.size() && HexDigitValue(text[at]) >= 0; ++at) {
        // Beyond eight digits the upper ones are shifted out: "123456789" gives 0x23456789.
        value = value << 4 | static_cast<uint32_t>(HexDigitValue(text[at]));
        digits = true;
    }
    // A bare "0x" has no digit after the prefix and is refused.
    return digits;
}

char AsciiOf(uint32_t byte) {
    return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
}

} // namespace

// Gives the view its columns before any expression has been entered.
MemoryViewModel::MemoryViewModel(WatchEnvironment& env, const ClockIf& clock) : env_(env), clock_(clock) {
    Rebuild();
}

// Evaluates nothing itself: each call restarts the delay, so a burst of typing leads to one
// evaluation in Tick.
void MemoryViewModel::TextChanged(std::string text) {
    boxText_ = std::move(text);
    // A typed expression has no count of its own; a history entry's count went with its text.
    requestedCount_ = 0;
    lastChange_ = clock_.NowMilliseconds();
    pending_ = true;
}

// True means that a pending text was taken up and the view should be redrawn, even if the text did
// not evaluate.
bool MemoryViewModel::Tick() {
    if (!pending_ || clock_.NowMilliseconds() - lastChange_ < TypingDelayMilliseconds)
        return false;
    pending_ = false;
    currentText_ = boxText_;
    if (!Evaluate())
        description_ = EnterExpressionText;
    return true;
}

void MemoryViewModel::SetExpression(const std::string& text, int count) {
    boxText_ = currentText_ = text;
    requestedCount_ = count;
    // Drops a typed text still waiting for its delay, so the next Tick does not evaluate again.
    pending_ = false;
    if (!Evaluate())
        description_ = EnterExpressionText;
}

bool MemoryViewModel::Evaluate() {
    if (currentText_.empty())
        return false;
    if (!Parse())
        return false;
    Resolve();
    return true;
}

// The tree is kept but its location is worked out anew, since values used in the expression may
// have changed on the target. Without a parsed tree there is nothing to do.
void MemoryViewModel::Refresh() {
    if (parsed_)
        Resolve();
}

bool MemoryViewModel::Parse() {
    // An unchanged text reuses its tree. After a failure parsed_ is false, so the same text is
    // parsed again and its errors are collected again.
    if (parsed_ && currentText_ == parsedText_)
        return true;
    elementType_ = nullptr;
    // Forgetting the element makes Resolve choose mode and count afresh for the new text, even if
    // its type equals the previous one.
    resolvedElement_ = nullptr;
    validated_ = false;
    pool_->Reset();
    errors_.clear();
    DbgExpressionSource source(errors_);
    source.SetInput(currentText_, false);
    DbgExpressionLexer lexer(source, *pool_, env_.info);
    DbgExpr parser;
    // The parser answers 0 on success; the root is tested too, because Resolve dereferences it.
    parsed_ = ParseDbgExpression(parser, lexer, source) == 0 && pool_->Root() != nullptr;
    if (!parsed_) {
        ShowErrors();
        return false;
    }
    parsedText_ = currentText_;
    return true;
}

void MemoryViewModel::ShowErrors() {
    mode_ = MemoryViewMode::Errors;
    Rebuild();
}

void MemoryViewModel::Resolve() {
    errors_.clear();
    BaseType* type = nullptr;
    TargetLocation record;
    int foundCount = 0;
    if (env_.target != nullptr) {
        DbgExpressionContext context(env_.info, *env_.target, errors_);
        context.SetSourcePosition(env_.scopeFile, env_.scopeLine);
        context.SetWyxBase(env_.wyxBase);
        context.SetMap(env_.map);
        DbgExpression& root = *pool_->Root();
        // The tree has to be typed before it is evaluated; a failure in either step leaves the
        // type null.
        if (TypeDbgExpression(root, context) && EvaluateDbgExpression(root, context, record))
            type = root.resultType;
        if (type != nullptr && record.kind == LocationKind::Invalid) {
            errors_.push_back("Invalid result type");
            type = nullptr;
        }
    }
    BaseType* element = nullptr;
    if (type != nullptr) {
        location_ = record;
        // Only the choice of the case looks through const; a structure or scalar keeps its const
        // in the element type and so in the description.
        BaseType* t = dbginfo::SkipConstTypes(type);
        switch (t->Kind()) {
        case TypeKind::Pointer:
        case TypeKind::FarPointer:
            element = t->Base();
            break;
        case TypeKind::Array: {
            element = t->Base();
            const BaseType* e = dbginfo::SkipConstTypes(element);
            const uint32_t count = t->ElementCount();
            // Byte elements lie two to a word and are shown as words, so a char array of 5 counts
            // as (5 + 1) / 2 = 3.
            foundCount = static_cast<int>(e != nullptr && e->SizeInBytes() == 1 ? (count + 1) / 2 : count);
            break;
        }
        case TypeKind::StructUnion:
            element = type;
            foundCount = 1;
            break;
        // A plain value gives no count of its own, so the tree's or the history's count can apply
        // below.
        default:
            element = type;
            break;
        }
    }
    validated_ = element != nullptr;
    if (!validated_) {
        elementType_ = nullptr;
        resolvedElement_ = nullptr;
        description_ = "??";
        ShowErrors();
        return;
    }
    // A count written in the expression itself comes before every other source.
    const int suffix = pool_->FormatDigits() > 0 ? pool_->FormatDigits() : 0;
    const bool structure = mode_ == MemoryViewMode::StructureList || mode_ == MemoryViewMode::StructureTable;
    // With the same element type the layout and the cached values stay usable. Leaving the error
    // list needs the full set-up, since ShowErrors has overwritten the mode.
    if (element == resolvedElement_ && mode_ != MemoryViewMode::Errors) {
        if (suffix > 0)
            count_ = suffix;
        // A changed count can move a structure between its two layouts: one element is a list of
        // members, several are a table.
        if (structure)
            mode_ = count_ > 1 ? MemoryViewMode::StructureTable : MemoryViewMode::StructureList;
    } else {
        resolvedElement_ = element;
        elementType_ = element;
        const int treeCount = DbgElementCount(*pool_->Root());
        // The first positive count wins. An array of 10 with a suffix of 16 shows 16, without a
        // suffix it shows 10, and a count from the history is used only when the expression yields
        // none.
        count_ = suffix > 0            ? suffix
                 : foundCount > 0      ? foundCount
                 : treeCount > 0       ? treeCount
                 : requestedCount_ > 0 ? requestedCount_
                                       : 1;
        const BaseType* t = dbginfo::SkipConstTypes(element);
        // Nested arrays are peeled down to the innermost element, which decides between members
        // and words.
        while (t != nullptr && t->Kind() == TypeKind::Array)
            t = dbginfo::SkipConstTypes(t->Base());
        // If the members cannot be listed, the structure falls back to plain words.
        if (t != nullptr && t->Kind() == TypeKind::StructUnion && members_.Build(t)) {
            mode_ = count_ < 2 ? MemoryViewMode::StructureList : MemoryViewMode::StructureTable;
        } else {
            members_.Clear();
            elementType_ = const_cast<BaseType*>(t);
            const bool wide = t != nullptr && (dbginfo::IsScalarType(t) && t->SizeInBytes() == 4);
            // A four-byte scalar takes two words per column; anything else is laid out one word
            // per column.
            elementWords_ = wide ? 2 : 1;
            mode_ = MemoryViewMode::Words;
        }
    }
    Describe();
    // While the target runs, only the description is renewed and the rows are not laid out again.
    if (env_.TargetHalted())
        Rebuild();
}

// Needs a target: Resolve comes here only with a valid element, which it cannot have without one.
void MemoryViewModel::Describe() {
    std::string where;
    TargetValue(*env_.target, location_).DescribeAddress(where);
    std::string typeName;
    dbginfo::FormatTypeName(typeName, elementType_);
    description_ = where + " " + typeName + "@" + DebugInfo::SymbolKindName(static_cast<int>(location_.kind));
    if (count_ > 1)
        description_ += ", " + std::to_string(count_) + " Elements";
}

void MemoryViewModel::Rebuild() {
    columns_.clear();
    tableColumns_.clear();
    size_t entries = 0;
    switch (mode_) {
    case MemoryViewMode::Errors:
        columns_.push_back({"Errors", 600, false});
        rows_ = errors_.size();
        break;
    case MemoryViewMode::Words:
        columns_.push_back({"Address", 70, false});
        // The titles are word offsets, so two-word elements get +0, +2 up to +14.
        for (uint32_t i = 0; i < WordColumns; ++i)
            columns_.push_back({"+" + std::to_string(i * elementWords_), 65, true});
        columns_.push_back({"ASCII", 200, false});
        // Rounded up so that a partly filled last row is shown: 20 elements need 3 rows.
        rows_ = (static_cast<size_t>(count_) + WordColumns - 1) / WordColumns;
        entries = static_cast<size_t>(count_);
        break;
    case MemoryViewMode::StructureList:
        columns_.push_back({"Address", 70, false});
        columns_.push_back({"Member", 160, false});
        columns_.push_back({"Value", 160, true});
        // Members without a value also take an entry, which lets the row number serve as the cache
        // index.
        rows_ = members_.Entries().size();
        entries = rows_;
        break;
    case MemoryViewMode::StructureTable: {
        columns_.push_back({"Idx", 40, false});
        columns_.push_back({"Address", 70, false});
        // The enclosing members' names, by depth, give each column its dotted title.
        std::vector<std::string> path;
        const auto& list = members_.Entries();
        for (size_t i = 0; i < list.size(); ++i) {
            const MemberList::Entry& entry = list[i];
            // Cuts the path back to the members enclosing this one. With a at depth 0 and x at
            // depth 1, the path for x is just a and the title becomes "a.x"; a following member at
            // depth 0 starts from an empty path.
            path.resize(static_cast<size_t>(entry.depth));
            const std::string name = entry.member->name != nullptr ? entry.member->name : "";
            std::string title;
            for (const std::string& outer : path)
                title += outer + ".";
            path.push_back(name);
            // Such a member gets no column, but its name is already in the path for the members
            // inside it.
            if (entry.depth >= MaxTableDepth || !dbginfo::IsScalarType(entry.member->type))
                continue;
            columns_.push_back({title + name, 60 + 30 * entry.depth, true});
            // Keeps the member's place in the list, because skipped members make column and member
            // numbers differ.
            tableColumns_.push_back({i});
        }
        rows_ = static_cast<size_t>(count_);
        entries = rows_ * tableColumns_.size();
        break;
    }
    }
    // The cache grows but is not shrunk here. Values read before stay in their marks while the
    // state asks for a new read; entries never read are left as they are.
    cache_.resize(std::max(cache_.size(), entries));
    for (ChangeMark& mark : cache_)
        if (mark.state > ChangeMark::NeverRead)
            mark.state = ChangeMark::ReadAgain;
}

size_t MemoryViewModel::RowCount() const {
    return rows_;
}

// The offset is in words from the resolved location; word order and type are given per call
// because members differ in both.
TargetLocation MemoryViewModel::At(uint32_t offset, BaseType* type, bool highWordFirst) const {
    TargetLocation at = location_;
    at.Set(location_.kind, location_.address + offset);
    at.highWordFirst = highWordFirst;
    at.type = type;
    return at;
}

bool MemoryViewModel::ReadCached(size_t entry, const TargetLocation& at) {
    // The bounds test also turns away NoEntry, the largest size_t.
    return env_.target != nullptr && entry < cache_.size() &&
           TargetValue(*env_.target, at).UpdateChangeMark(cache_[entry]);
}

// Reads the whole block around an element so that its neighbours are filled by the same target
// access. False sends ReadElement on to the single read.
bool MemoryViewModel::ReadBlocks(uint32_t index) {
    uint32_t base = 0;
    // Only full addresses can be read in blocks; registers and the other kinds are read one by
    // one.
    if (TargetValue(*env_.target, location_).ResolveAddress(base) != LocationKind::FullAddress)
        return false;
    const uint32_t width = elementWords_;
    const uint32_t first = base + width * index;
    const uint32_t end = base + width * static_cast<uint32_t>(count_);
    const uint32_t from = std::max(first / BlockWords * BlockWords, base);
    // The range is widened to block borders but cut to the view's own elements. A two-word element
    // that crosses a border brings in both blocks.
    const uint32_t to = std::min((first + width + BlockWords - 1) / BlockWords * BlockWords, end);
    if (to <= from)
        return false;
    std::vector<uint16_t> words(to - from);
    for (uint32_t at = from; at < to;) {
        // Each read ends at a block border, so no single request crosses one.
        const uint32_t next = std::min((at / BlockWords + 1) * BlockWords, to);
        if (!env_.target->ReadMemoryBlock(at, static_cast<int>(next - at), words.data() + (at - from)))
            return false;
        at = next;
    }
    // Has to come before the marks are updated, or a planted trap word would be cached as the
    // program's value.
    ShowProgramWords(from, words);
    const bool highFirst = location_.highWordFirst && !IsFarPointer(elementType_);
    TargetLocation order;
    order.highWordFirst = highFirst;
    // Starts at the first element that lies wholly in the words read. With base 0x101, width 2 and
    // from 0x110, (15 + 1) / 2 = 8, and element 8 begins at 0x111; element 7 has only its second
    // word in the range.
    for (uint32_t j = (from - base + width - 1) / width; j < (to - base) / width; ++j) {
        ChangeMark& mark = cache_[j];
        // Values already read since the last Rebuild keep their state, including Changed.
        if (mark.state >= ChangeMark::Unchanged)
            continue;
        const size_t at = base + width * j - from;
        mark.Update(width == 2 ? order.Combine(words[at], words[at + 1]) : words[at]);
    }
    return cache_[index].state >= ChangeMark::Unchanged;
}

void MemoryViewModel::ShowProgramWords(uint32_t from, std::vector<uint16_t>& words) {
    // A planted breakpoint's trap word is the debugger's, not the program's: the view shows the
    // word the program has there.
    for (size_t i = 0; i < words.size(); ++i) {
        // The breakpoint is looked up only for a word that equals the trap, which keeps the usual
        // case cheap.
        if (words[i] != TargetBreakpoint::TrapWord)
            continue;
        const TargetBreakpoint* breakpoint = env_.target->FindBreakpoint(static_cast<int32_t>(from + i));
        // A pending breakpoint, or one with no saved word, leaves the word as it was read.
        if (breakpoint && !breakpoint->pending && breakpoint->savedWord != TargetBreakpoint::None)
            words[i] = static_cast<uint16_t>(breakpoint->savedWord);
    }
}

bool MemoryViewModel::ReadElement(uint32_t index) {
    if (index >= cache_.size() || env_.target == nullptr)
        return false;
    // A fresh value is answered without touching the target, so repeated drawing costs no reads.
    if (cache_[index].state >= ChangeMark::Unchanged)
        return true;
    const uint32_t size = elementType_ != nullptr ? elementType_->SizeInBytes() : 0;
    if ((size == 1 || size == 2 || size == 4) && ReadBlocks(index))
        return true;
    // Byte elements show as the words they lie in.
    BaseType* type = size == 1 ? env_.info.GetScalar(dbginfo::ScalarKind::Short, true) : elementType_;
    return ReadCached(index, At(elementWords_ * index, type, location_.highWordFirst));
}

std::string MemoryViewModel::ElementText(uint32_t index) {
    // The last row may reach past the count: with 20 elements, indexes 20 to 23 are shown this
    // way.
    if (index >= static_cast<uint32_t>(count_))
        return BeyondCountText;
    if (!ReadElement(index))
        return UnreadText;
    const uint32_t value = cache_[index].value;
    if (elementWords_ == 2)
        return Hex("%08X", value);
    // The digits follow the element size: six for three bytes, four for a word and also for bytes,
    // which are shown as words.
    return Hex(elementType_ != nullptr && elementType_->SizeInBytes() == 3 ? "%06X" : "%04X", value);
}

std::string MemoryViewModel::AsciiText(size_t row) {
    std::string text;
    const auto first = static_cast<uint32_t>(row * WordColumns);
    for (uint32_t index = first; index < first + WordColumns && index < static_cast<uint32_t>(count_); ++index) {
        // The text ends at the first element that cannot be read, so it may be shorter than the
        // row.
        if (!ReadElement(index))
            break;
        const uint32_t value = cache_[index].value;
        if (elementWords_ == 2) {
            // The high word comes first and the low byte first within each word: 0x41424344 shows
            // as "BADC".
            for (int shift : {16, 24, 0, 8})
                text += AsciiOf((value >> shift) & 0xFF);
        } else {
            // The low byte comes first, so 0x4241 shows as "AB".
            text += AsciiOf(value & 0xFF);
            text += AsciiOf((value >> 8) & 0xFF);
        }
    }
    return text;
}

std::string MemoryViewModel::MemberValueText(size_t entry, const MemberList::Entry& member, uint32_t base) {
    if (!ReadCached(entry, At(base + member.offset, member.member->type, member.highWordFirst)) ||
        cache_[entry].state < ChangeMark::Unchanged)
        return UnreadText;
    return Hex(member.member->type->SizeInBytes() == 4 ? "%08X" : "%04X", cache_[entry].value);
}

std::string MemoryViewModel::CellText(size_t row, int column) {
    if (row >= rows_ || column < 0 || static_cast<size_t>(column) >= columns_.size())
        return {};
    std::string text;
    switch (mode_) {
    case MemoryViewMode::Errors:
        return errors_[row];
    case MemoryViewMode::Words:
        if (column == 0) {
            // The offset is in words: row 2 of two-word elements begins at 2 * 8 * 2 = 32.
            TargetValue(*env_.target, At(elementWords_ * WordColumns * static_cast<uint32_t>(row), elementType_,
                                         location_.highWordFirst))
                .DescribeAddress(text);
            return text;
        }
        if (column <= WordColumns)
            return ElementText(static_cast<uint32_t>(row * WordColumns) + static_cast<uint32_t>(column) - 1);
        return AsciiText(row);
    case MemoryViewMode::StructureList: {
        const MemberList::Entry& member = members_.Entries()[row];
        // A member that is not a scalar shows only its name, as a heading for its own members; its
        // address and value cells stay empty.
        const bool value = dbginfo::IsScalarType(member.member->type);
        if (column == 0) {
            if (value)
                TargetValue(*env_.target, At(member.offset, member.member->type, member.highWordFirst))
                    .DescribeAddress(text);
            return text;
        }
        if (column == 1)
            return std::string(2 * static_cast<size_t>(member.depth), ' ') +
                   (member.member->name != nullptr ? member.member->name : "");
        return value ? MemberValueText(row, member, 0) : text;
    }
    case MemoryViewMode::StructureTable: {
        // The size is in bytes and the offset in words, so row 3 of a 12-byte structure begins at
        // 36 / 2 = 18.
        const uint32_t base = elementType_->SizeInBytes() * static_cast<uint32_t>(row) / 2;
        if (column == 0)
            return std::to_string(row);
        if (column == 1) {
            TargetValue(*env_.target, At(base, elementType_, location_.highWordFirst)).DescribeAddress(text);
            return text;
        }
        // The first two columns hold the index and the address, hence the 2.
        const MemberList::Entry& member = members_.Entries()[tableColumns_[static_cast<size_t>(column) - 2].member];
        return MemberValueText(CacheIndex(row, column), member, base);
    }
    }
    return text;
}

// Gives the cache entry behind a cell, or NoEntry for one without a value. The numbering must
// agree with the entry counts in Rebuild and with the indexes CellText reads by.
size_t MemoryViewModel::CacheIndex(size_t row, int column) const {
    switch (mode_) {
    case MemoryViewMode::Words:
        if (column >= 1 && column <= WordColumns) {
            const size_t index = row * WordColumns + static_cast<size_t>(column) - 1;
            return index < static_cast<size_t>(count_) ? index : NoEntry;
        }
        return NoEntry;
    case MemoryViewMode::StructureList:
        return column == 2 && row < members_.Entries().size() &&
                       dbginfo::IsScalarType(members_.Entries()[row].member->type)
                   ? row
                   : NoEntry;
    case MemoryViewMode::StructureTable:
        // Entries run row by row: with three value columns, row 2 and column 4 give 2 * 3 + 4 - 2
        // = 8.
        return column >= 2 && static_cast<size_t>(column) - 2 < tableColumns_.size()
                   ? row * tableColumns_.size() + static_cast<size_t>(column) - 2
                   : NoEntry;
    default:
        return NoEntry;
    }
}

bool MemoryViewModel::CellChanged(size_t row, int column) const {
    const size_t entry = row < rows_ ? CacheIndex(row, column) : NoEntry;
    return entry < cache_.size() && cache_[entry].state == ChangeMark::Changed;
}

bool MemoryViewModel::IsCellEditable(size_t row, int column) const {
    // A cell can be edited when it has a value behind it; addresses, names and ASCII text have
    // none.
    return row < rows_ && CacheIndex(row, column) != NoEntry;
}

bool MemoryViewModel::EditCell(size_t row, int column, const std::string& text) {
    const size_t entry = row < rows_ ? CacheIndex(row, column) : NoEntry;
    uint32_t value = 0;
    // Everything that can be refused is checked before the target is written; NoEntry fails the
    // bounds test.
    if (entry >= cache_.size() || env_.target == nullptr || !ReadHexText(text, value))
        return false;
    TargetLocation at;
    if (mode_ == MemoryViewMode::Words) {
        if (elementWords_ > 2)
            return false;
        const uint32_t size = elementType_ != nullptr ? elementType_->SizeInBytes() : 0;
        // A byte element is written as the whole word shown in its cell, with the same type
        // ReadElement uses to read it.
        BaseType* type = size == 1 ? env_.info.GetScalar(dbginfo::ScalarKind::Short, true) : elementType_;
        at = At(elementWords_ * static_cast<uint32_t>(entry), type, location_.highWordFirst);
    } else {
        const size_t member =
            mode_ == MemoryViewMode::StructureList ? row : tableColumns_[static_cast<size_t>(column) - 2].member;
        const MemberList::Entry& m = members_.Entries()[member];
        const uint32_t base =
            mode_ == MemoryViewMode::StructureTable ? elementType_->SizeInBytes() * static_cast<uint32_t>(row) / 2 : 0;
        at = At(base + m.offset, m.member->type, m.highWordFirst);
    }
    const bool written = TargetValue(*env_.target, at).WriteValue(value);
    // Forces the read below to go to the target, so the cell shows what is really there, even
    // after a failed write.
    if (cache_[entry].state > ChangeMark::NeverRead)
        cache_[entry].state = ChangeMark::ReadAgain;
    if (mode_ == MemoryViewMode::Words)
        ReadElement(static_cast<uint32_t>(entry));
    else
        ReadCached(entry, at);
    return written;
}

// Asks for every cell, so it may read much more from the target than the rows on screen.
std::vector<std::vector<std::string>> MemoryViewModel::RowTexts() {
    std::vector<std::vector<std::string>> rows;
    for (size_t row = 0; row < rows_; ++row) {
        std::vector<std::string> cells;
        for (size_t column = 0; column < columns_.size(); ++column)
            cells.push_back(CellText(row, static_cast<int>(column)));
        rows.push_back(std::move(cells));
    }
    return rows;
}

void MemoryViewModel::RecordInHistory(LruList& history) const {
    if (!parsed_ || currentText_.empty())
        return;
    // The count is kept beside the text so that choosing the entry later can bring it back.
    if (LruEntry* entry = history.Touch(currentText_))
        entry->numbers[0] = count_;
}

bool MemoryViewModel::ChooseFromHistory(LruList& history, const std::string& text) {
    // The expression being left is stored first, with its present count, and only then is the
    // chosen text looked up in the updated list.
    RecordInHistory(history);
    const LruEntry* entry = history.Find(text);
    if (entry == nullptr)
        return false;
    const std::string chosen = entry->text;
    SetExpression(chosen, entry->numbers[0]);
    return true;
}

} // namespace qor
