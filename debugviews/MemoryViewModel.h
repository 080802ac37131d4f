// The memory view without its window: an expression typed into its box is evaluated 250 ms
// after the last key (by the view's clock) and laid out by its result type as the parse or
// resolution errors, rows of eight 16- or 32-bit words with their characters, the member list
// of one structure, or a table with a row per structure and a column per member. Values are read
// when their cells are shown, in aligned blocks where the memory allows, kept with change marks
// until the next refresh, and a cell edited in place is written at once.
#pragma once
#include "debug/expr/ChangeMark.h"
#include "debug/expr/DbgNodePool.h"
#include "debug/expr/MemberList.h"
#include "debug/target/TargetLocation.h"
#include "debugviews/WatchEnvironment.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class ClockIf;
class LruList;

enum class MemoryViewMode : int { Errors = 1, Words = 2, StructureList = 3, StructureTable = 4 };

struct MemoryColumn {
    std::string title;
    int width = 0;
    bool rightAligned = false;
};

class MemoryViewModel {
public:
    static constexpr uint64_t TypingDelayMilliseconds = 250;
    // Values of memory are read in blocks of this many words, aligned to it.
    static constexpr uint32_t BlockWords = 128;
    static constexpr const char* EnterExpressionText = "Enter expression like: Symbol#Elements, hover here for tipps";
    static constexpr const char* BeyondCountText = "----";
    static constexpr const char* UnreadText = "???";

    MemoryViewModel(WatchEnvironment& env, const ClockIf& clock);

    // ---- The expression ----------------------------------------------------------------
    // The box's text changed: it is evaluated once the delay has passed without a change.
    void TextChanged(std::string text);
    bool TypingPending() const { return pending_; }
    // Evaluates the typed text when the delay has passed; true when it did.
    bool Tick();
    // Shows the expression at once, with the count asked for (0: the expression's own).
    void SetExpression(const std::string& text, int count);
    // Parses the current text when it changed and resolves it; false when it does not parse.
    bool Evaluate();
    // Resolves the expression again (the Refresh button, a stop of the target).
    void Refresh();
    // Puts a parsed, non-empty expression at the front of the history with its count.
    void RecordInHistory(LruList& history) const;
    // A history entry was chosen: the current expression is recorded first, then the entry's
    // text and count are shown. False when the history has no entry of exactly that text.
    bool ChooseFromHistory(LruList& history, const std::string& text);

    WatchEnvironment& Environment() { return env_; }
    const std::string& CurrentText() const { return currentText_; }
    int ElementCount() const { return count_; }
    MemoryViewMode Mode() const { return mode_; }
    const std::string& Description() const { return description_; }
    const std::vector<std::string>& Errors() const { return errors_; }
    // Where the shown elements start, with the element type.
    const TargetLocation& Location() const { return location_; }
    const dbginfo::BaseType* ElementType() const { return elementType_; }
    // 1 or 2 words per element of the words layout.
    uint32_t ElementWords() const { return elementWords_; }

    // ---- The list ------------------------------------------------------------------------
    const std::vector<MemoryColumn>& Columns() const { return columns_; }
    size_t RowCount() const;
    // The cell's text; values are read here.
    std::string CellText(size_t row, int column);
    bool CellChanged(size_t row, int column) const;
    bool IsCellEditable(size_t row, int column) const;
    // The text is read as a hex number and written to the cell's value; a text without a hex
    // digit, or a cell that takes no value, writes nothing. True when the target took it.
    bool EditCell(size_t row, int column, const std::string& text);
    // The list as shown: column titles and every row's texts.
    std::vector<std::vector<std::string>> RowTexts();

private:
    struct TableColumn {
        size_t member = 0; // index into the member list
    };

    bool Parse();
    void Resolve();
    void ShowErrors();
    void Rebuild();
    void Describe();
    // The location of word `offset` past the start, typed.
    TargetLocation At(uint32_t offset, dbginfo::BaseType* type, bool highWordFirst) const;
    // Reads the element into its cache entry unless it is up to date; false when it cannot be read.
    bool ReadElement(uint32_t index);
    bool ReadBlocks(uint32_t index);
    void ShowProgramWords(uint32_t from, std::vector<uint16_t>& words);
    bool ReadCached(size_t entry, const TargetLocation& at);
    std::string ElementText(uint32_t index);
    std::string AsciiText(size_t row);
    std::string MemberValueText(size_t entry, const MemberList::Entry& member, uint32_t base);
    size_t CacheIndex(size_t row, int column) const;

    WatchEnvironment& env_;
    const ClockIf& clock_;
    bool pending_ = false;
    uint64_t lastChange_ = 0;
    std::string boxText_;
    std::string currentText_;
    std::string parsedText_;
    std::unique_ptr<DbgNodePool> pool_ = std::make_unique<DbgNodePool>();
    bool parsed_ = false;
    bool validated_ = false;
    int requestedCount_ = 0; // from SetExpression or the history
    int count_ = 1;
    MemoryViewMode mode_ = MemoryViewMode::Errors;
    TargetLocation location_;
    dbginfo::BaseType* elementType_ = nullptr;
    // The element type as the result type gave it, before const and array wrappers were skipped.
    const dbginfo::BaseType* resolvedElement_ = nullptr;
    uint32_t elementWords_ = 1;
    MemberList members_;
    std::vector<TableColumn> tableColumns_;
    std::vector<ChangeMark> cache_;
    std::vector<std::string> errors_;
    std::string description_ = EnterExpressionText;
    std::vector<MemoryColumn> columns_;
    size_t rows_ = 0;
};

} // namespace qor
