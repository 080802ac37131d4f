// A watch or symbol list without its window: the root items, the rows the expanded tree shows
// (each with its indent), the three columns ("Expression", "Value", "Type") read on demand, the
// expand marks and colours, in-place editing of expressions and values, the display formats and
// the refresh cycle the owner drives. An editable list is a watch list: it ends in the "<new>"
// row, takes dropped text and lets entries be removed; a read-only one is a symbol list that its
// owner fills with the symbols in scope.
#pragma once
#include "debugviews/WatchItems.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qor {

namespace dbginfo {
struct Symbol;
}

// One visible row; the "<new>" row has no item.
struct WatchRow {
    WatchItem* item = nullptr;
    int indent = 0;
};

// The symbol list's record of a debug symbol seen from a scope: register variables by their name,
// Wyx program locals, frame-relative locals, internal RAM and data memory.
WatchSymbol MakeWatchSymbol(const dbginfo::Scope* scope, const dbginfo::Symbol& symbol);

class WatchTreeModel {
public:
    static constexpr const char* NewRowText = "<new>";
    enum Column : int { ExpressionColumn = 0, ValueColumn = 1, TypeColumn = 2 };
    // Images of the application's small image list that mark expandable and expanded rows.
    static constexpr int ExpandableImage = 5;
    static constexpr int ExpandedImage = 6;

    WatchTreeModel(WatchEnvironment& env, bool editable);

    bool Editable() const { return editable_; }
    WatchFormat ListFormat() const { return listFormat_; }
    WatchEnvironment& Environment() { return env_; }

    size_t RowCount() const { return rows_.size(); }
    const WatchRow& Row(size_t row) const { return rows_[row]; }
    // The row showing the item; -1 when it shows none.
    int RowOf(const WatchItem* item) const;
    // The cell's text; the value is read from the target here, when a row is shown.
    std::string CellText(size_t row, int column);
    // 0, ExpandableImage or ExpandedImage.
    int RowImage(size_t row) const;
    // The value cell: red text for a changed value, a white background for an editable one.
    bool ValueChanged(size_t row) const;
    bool ValueEditable(size_t row) const;
    // Column 0 of the "<new>" row and of a user's expression, column 1 of an editable value
    // while the target is halted.
    bool IsCellEditable(size_t row, int column) const;

    // Appends an expression before the "<new>" row, validated when the target is halted; false
    // for an empty text.
    bool AddExpression(const std::string& text);
    // Adds a root row for the symbol, or marks the one already listed as still present.
    void AddSymbol(const WatchSymbol& symbol);
    void DeleteAllEntries();

    // The refresh cycle: every value is read again when shown, expressions are validated again
    // (and parsed again after new debug information); a symbol list marks its items stale, gets
    // AddSymbol for each symbol in scope, then drops the rest.
    void UpdateValues(WatchFormat listFormat);
    void ReparseAndUpdate(WatchFormat listFormat);
    void InvalidateItems();
    void RemoveStaleItems(WatchFormat listFormat);

    // Nothing for a row without an expandable item; false when the row is not (or no longer)
    // in the state asked for, as when an item has no children to show.
    bool ExpandCollapse(size_t row, bool expand);
    bool ToggleExpand(size_t row);
    // Only root items; their children go with them.
    bool RemoveEntry(size_t row);
    void SetItemFormat(size_t row, WatchFormat format);
    // The end of an in-place edit of the cell. A value is read in the assembler's literal syntax
    // and written at once (a bit field by a read-modify-write of its word); a text that is not a
    // number, a value that cannot be read or a location that does not resolve write nothing.
    // True when something changed.
    bool EndEdit(size_t row, int column, const std::string& text);
    // Dropped text becomes one expression, however many lines it has; read-only lists refuse it.
    bool DropText(const std::string& text);

    // The texts a project keeps of a watch list, and loading them again.
    std::vector<std::string> Expressions() const;
    void LoadExpressions(const std::vector<std::string>& expressions);

private:
    void Rebuild();
    void AppendRows(WatchItem& item, int indent);
    void Expand(WatchItem& item);
    bool WriteValue(WatchItem& item, const std::string& text);

    WatchEnvironment& env_;
    bool editable_;
    WatchFormat listFormat_ = WatchFormat::SignedDecimal;
    std::vector<std::unique_ptr<WatchItem>> roots_;
    std::vector<WatchRow> rows_;
};

} // namespace qor
