// The watch list's rows and operations over its item tree.
#include "debugviews/WatchTreeModel.h"

#include "common/Numbers.h"
#include "debug/expr/TargetValue.h"
#include "debug/info/DebugRecords.h"
#include "debugviews/WatchValueText.h"

#include <algorithm>

namespace qor {

// The order of the tests decides: a register name wins over every flag of the symbol, and a Wyx
// owner wins over the local and iram flags.
WatchSymbol MakeWatchSymbol(const dbginfo::Scope* scope, const dbginfo::Symbol& symbol) {
    WatchSymbol made;
    made.scope = scope;
    made.name = symbol.name != nullptr ? symbol.name : "";
    made.value = symbol.value;
    made.type = symbol.type;
    uint32_t registers = 0;
    if (ParseRegisterVariable(made.name, registers)) {
        made.storage = StorageClass::Register;
        // The packed registers replace the symbol's own value: "i@r2r3" stores 0x203, which
        // SymbolItem::GetLocation unpacks.
        made.value = static_cast<int32_t>(registers);
    } else if (scope != nullptr && scope->owner != nullptr && scope->owner->wyxProgram) {
        made.storage = StorageClass::WyxProgram;
    } else if (symbol.local) {
        made.storage = StorageClass::FrameRelative;
    } else if (symbol.iram) {
        made.storage = StorageClass::InternalRam;
    } else {
        made.storage = StorageClass::DataMemory;
    }
    return made;
}

// Building the rows here gives an empty editable list its "<new>" row from the start.
WatchTreeModel::WatchTreeModel(WatchEnvironment& env, bool editable) : env_(env), editable_(editable) {
    Rebuild();
}

// Walks depth first, so children follow their parent directly, one indent deeper. Children of a
// collapsed item stay in the tree but get no row.
void WatchTreeModel::AppendRows(WatchItem& item, int indent) {
    rows_.push_back({&item, indent});
    if (item.IsExpanded())
        for (const auto& child : item.Children())
            AppendRows(*child, indent + 1);
}

// Rows hold plain pointers into the item tree. Whatever adds, removes or expands items must call
// this before the rows are used again, or they would point to destroyed items or show an outdated
// tree.
void WatchTreeModel::Rebuild() {
    rows_.clear();
    for (const auto& root : roots_)
        AppendRows(*root, 0);
    if (editable_)
        rows_.push_back({nullptr, 0});
}

// Null finds the "<new>" row of an editable list, because that row's item is null.
int WatchTreeModel::RowOf(const WatchItem* item) const {
    for (size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].item == item)
            return static_cast<int>(row);
    return -1;
}

std::string WatchTreeModel::CellText(size_t row, int column) {
    WatchItem* item = row < rows_.size() ? rows_[row].item : nullptr;
    // A null item means either the "<new>" row or a row out of range; the second test tells them
    // apart.
    if (item == nullptr)
        return column == ExpressionColumn && row < rows_.size() ? NewRowText : "";
    switch (column) {
    case ExpressionColumn:
        return item->GetName();
    case ValueColumn:
        return WatchValueText(*item, env_, listFormat_);
    case TypeColumn: {
        std::string text;
        // Expressions supply their own text, which may be an error message; other items return
        // false and show their type code.
        return item->GetTypeText(text) ? text : item->GetTypeCode();
    }
    default:
        return {};
    }
}

int WatchTreeModel::RowImage(size_t row) const {
    const WatchItem* item = row < rows_.size() ? rows_[row].item : nullptr;
    // A refused expansion removes the mark, although the type alone would still count as
    // expandable.
    if (item == nullptr || !item->IsExpandable() || item->ChildrenRefused())
        return 0;
    return item->IsExpanded() ? ExpandedImage : ExpandableImage;
}

bool WatchTreeModel::ValueChanged(size_t row) const {
    const WatchItem* item = row < rows_.size() ? rows_[row].item : nullptr;
    return item != nullptr && item->Mark().state == ChangeMark::Changed;
}

bool WatchTreeModel::ValueEditable(size_t row) const {
    const WatchItem* item = row < rows_.size() ? rows_[row].item : nullptr;
    return item != nullptr && item->IsValueEditable();
}

// Expression cells need an editable list and a root the user entered. Value cells don't depend on
// editable_, so values can be edited in a symbol list too.
bool WatchTreeModel::IsCellEditable(size_t row, int column) const {
    if (row >= rows_.size())
        return false;
    const WatchItem* item = rows_[row].item;
    if (item == nullptr)
        return editable_ && column == ExpressionColumn;
    if (column == ExpressionColumn)
        return editable_ && item->Parent() == nullptr && item->UserEntered();
    return column == ValueColumn && item->IsValueEditable() && env_.TargetHalted();
}

// A text that doesn't parse is still listed, so it can be corrected in place. While the target
// isn't halted, validation is left to a later UpdateValues. The same text may be added twice.
bool WatchTreeModel::AddExpression(const std::string& text) {
    if (text.empty())
        return false;
    auto item = std::make_unique<ExpressionItem>(text, env_);
    if (item->Parsed() && env_.TargetHalted())
        item->Validate(env_);
    item->SetUserEntered(true);
    roots_.push_back(std::move(item));
    Rebuild();
    return true;
}

void WatchTreeModel::AddSymbol(const WatchSymbol& symbol) {
    for (const auto& root : roots_) {
        const auto* listed = dynamic_cast<const SymbolItem*>(root.get());
        // The whole record must match: scope, name, value, type and storage. A symbol listed again
        // keeps its item, and with it the expansion and format; no row changes, so no rebuild is
        // needed.
        if (listed != nullptr && listed->Symbol() == symbol) {
            root->SetStillPresent(true);
            return;
        }
    }
    roots_.push_back(std::make_unique<SymbolItem>(symbol));
    Rebuild();
}

void WatchTreeModel::DeleteAllEntries() {
    roots_.clear();
    Rebuild();
}

// Reads no values itself: it resets the marks, and CellText does the reading. The rebuild must
// follow Validate, which may have deleted the children that rows still point to.
void WatchTreeModel::UpdateValues(WatchFormat listFormat) {
    listFormat_ = listFormat;
    for (const auto& root : roots_) {
        root->ReleaseValueTexts();
        root->Validate(env_);
    }
    Rebuild();
}

// Parse leaves each expression unvalidated, so UpdateValues has to run after it to give them types
// again.
void WatchTreeModel::ReparseAndUpdate(WatchFormat listFormat) {
    for (const auto& root : roots_)
        root->Parse(env_);
    UpdateValues(listFormat);
}

// First step of a symbol list's refresh. The rows stay as they are until RemoveStaleItems; a
// symbol that AddSymbol doesn't confirm in between is dropped there.
void WatchTreeModel::InvalidateItems() {
    for (const auto& root : roots_) {
        root->ReleaseValueTexts();
        root->SetStillPresent(false);
    }
}

void WatchTreeModel::RemoveStaleItems(WatchFormat listFormat) {
    listFormat_ = listFormat;
    // New items start out as present, so those added since InvalidateItems survive.
    std::erase_if(roots_, [](const std::unique_ptr<WatchItem>& root) { return !root->StillPresent(); });
    Rebuild();
}

// Leaves the item collapsed when it has no children to show. It doesn't rebuild the rows; the
// callers do.
void WatchTreeModel::Expand(WatchItem& item) {
    if (!item.IsExpanded() && item.CreateChildren(env_))
        item.SetExpanded(true);
}

bool WatchTreeModel::ExpandCollapse(size_t row, bool expand) {
    WatchItem* item = row < rows_.size() ? rows_[row].item : nullptr;
    if (item == nullptr || !item->IsExpandable() || expand == item->IsExpanded())
        return false;
    if (expand)
        Expand(*item);
    else
        item->SetExpanded(false);
    Rebuild();
    // Compares with the state reached: expanding a null structure pointer creates no children, so
    // the item stays collapsed and this is false.
    return item->IsExpanded() == expand;
}

bool WatchTreeModel::ToggleExpand(size_t row) {
    const WatchItem* item = row < rows_.size() ? rows_[row].item : nullptr;
    return item != nullptr && ExpandCollapse(row, !item->IsExpanded());
}

// Refuses the "<new>" row and child rows. The item is destroyed here, so callers must not use it
// afterwards.
bool WatchTreeModel::RemoveEntry(size_t row) {
    WatchItem* item = row < rows_.size() ? rows_[row].item : nullptr;
    if (item == nullptr || item->Parent() != nullptr)
        return false;
    std::erase_if(roots_, [item](const std::unique_ptr<WatchItem>& root) { return root.get() == item; });
    Rebuild();
    return true;
}

// Needs no rebuild: the format affects only the text, which is made when the cell is asked for.
void WatchTreeModel::SetItemFormat(size_t row, WatchFormat format) {
    if (row < rows_.size() && rows_[row].item != nullptr)
        rows_[row].item->SetFormat(format);
}

bool WatchTreeModel::WriteValue(WatchItem& item, const std::string& text) {
    const int32_t decoded = DecodeValue(text);
    if (decoded == UnknownValueSigned || !env_.TargetHalted())
        return false;
    TargetLocation location;
    if (!item.GetLocation(env_, location))
        return false;
    const TargetValue value(*env_.target, location);
    uint32_t current = 0;
    // The current word supplies the bits around a bit field, and a location that can't be read
    // isn't written either.
    if (!value.ReadValue(current))
        return false;
    auto wanted = static_cast<uint32_t>(decoded);
    const dbginfo::BaseType* type = dbginfo::SkipConstTypes(location.type);
    if (type != nullptr && type->IsBitfield()) {
        const uint32_t width = type->BitWidth();
        const uint32_t offset = type->BitOffset();
        // Shifting a 32-bit value by 32 or more is undefined, hence this test and the one on the
        // width below.
        if (offset >= 32)
            return false;
        const uint32_t field = (width >= 32 ? ~0u : (1u << width) - 1) << offset;
        // Width 3 at offset 4 gives the mask 0x70: writing 5 into 0x0F3A yields 0x0F0A | 0x50 =
        // 0x0F5A. Bits beyond the width are cut, so 9 is stored as 1.
        wanted = (current & ~field) | ((wanted << offset) & field);
    }
    const bool written = value.WriteValue(wanted);
    // Other rows may show the same memory, so the whole list is refreshed, also after a failed
    // write. Validation can delete child items, so `item` must not be used after this.
    UpdateValues(listFormat_);
    return written;
}

// The "<new>" row adds an expression, column 0 of a root replaces or removes one, and the value
// column writes to the target.
bool WatchTreeModel::EndEdit(size_t row, int column, const std::string& text) {
    if (row >= rows_.size())
        return false;
    WatchItem* item = rows_[row].item;
    if (item == nullptr)
        return editable_ && column == ExpressionColumn && AddExpression(text);
    if (column == ExpressionColumn) {
        auto* expression = dynamic_cast<ExpressionItem*>(item);
        if (!editable_ || expression == nullptr || item->Parent() != nullptr || !item->UserEntered())
            return false;
        // Clearing the text of an expression deletes its row.
        if (text.empty())
            return RemoveEntry(row);
        if (!expression->SetText(text, env_))
            return false;
        if (expression->Parsed()) {
            // SetText has only parsed the text; the type is needed before the item can tell
            // whether it expands. An edited expression with children opens at once.
            expression->ReleaseValueTexts();
            expression->Validate(env_);
            if (expression->Validated() && expression->IsExpandable())
                Expand(*expression);
        }
        // Also needed when the text didn't parse, because SetText has already deleted the
        // children.
        Rebuild();
        return true;
    }
    return column == ValueColumn && !text.empty() && item->IsValueEditable() && WriteValue(*item, text);
}

bool WatchTreeModel::DropText(const std::string& text) {
    return editable_ && AddExpression(text);
}

// Takes the root names in list order, including expressions that don't parse; children, formats
// and expansion aren't kept.
std::vector<std::string> WatchTreeModel::Expressions() const {
    std::vector<std::string> texts;
    for (const auto& root : roots_) {
        std::string name = root->GetName();
        if (!name.empty())
            texts.push_back(std::move(name));
    }
    return texts;
}

// Replaces the whole list. Empty texts are skipped by AddExpression, and the loaded entries count
// as entered by the user.
void WatchTreeModel::LoadExpressions(const std::vector<std::string>& expressions) {
    DeleteAllEntries();
    for (const std::string& text : expressions)
        AddExpression(text);
}

} // namespace qor
