// The rows of a watch or symbol list as a tree of items: a debug symbol (SymbolItem), an
// expression the user typed (ExpressionItem), a member of a structure (StructureMemberItem) and
// an element of an array or of what a pointer points to (ArrayMemberItem). Each item knows
// where its value lives on the target, how it expands into children and what its columns say;
// children are owned by their parent, roots by the list.
#pragma once
#include "debug/expr/ChangeMark.h"
#include "debug/expr/DbgNodePool.h"
#include "debug/expr/WatchFormat.h"
#include "debug/info/DebugTypes.h"
#include "debug/target/TargetLocation.h"
#include "debugviews/WatchEnvironment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

namespace dbginfo {
struct Scope;
}

// Where a debug symbol's value lives.
enum class StorageClass : int {
    DataMemory = 0,
    InternalRam = 1,
    FrameRelative = 4,
    WyxProgram = 5,
    Register = 7,
    None = -1,
};

// The value of a register variable: the register in bits 0-7 and, for a pair, the first of the
// pair in bits 8-15; NoSecondRegister there for a single register.
inline constexpr uint32_t NoSecondRegister = 22;
// Register variables are named "name@rN" or "name@rNrM" with N and M from 0 to 7. True with the
// value in `value` for such a name.
bool ParseRegisterVariable(const std::string& name, uint32_t& value);

class WatchItem {
public:
    virtual ~WatchItem() = default;
    WatchItem(const WatchItem&) = delete;
    WatchItem& operator=(const WatchItem&) = delete;

    // The element count asked for after '#'; -1 for none.
    virtual int GetElementCount() const { return -1; }
    // True when the item's text parsed (items other than expressions always do).
    virtual bool Parse(WatchEnvironment&) { return true; }
    // True when the result type changed (children and expansion are dropped then).
    virtual bool Validate(WatchEnvironment&) { return false; }
    // Near pointers, scalars and bit fields take a new value.
    bool IsValueEditable() const;
    // The short code of the item's type.
    std::string GetTypeCode() const;
    // The type column of an expression: its result's code or why it has none; false for other
    // items, whose type code is a fixed text.
    virtual bool GetTypeText(std::string&) const { return false; }
    // Makes the children once; later calls say whether there are any.
    bool CreateChildren(WatchEnvironment& env);
    // Clearing collapses the descendants too.
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return expanded_; }
    virtual dbginfo::BaseType* GetType() const { return type_; }
    bool IsExpandable() const;
    // Where children are addressed from: through a pointer, what it points to.
    bool GetTargetLocation(WatchEnvironment& env, TargetLocation& location);
    // Where the item's own value lives.
    virtual bool GetLocation(WatchEnvironment& env, TargetLocation& location) = 0;
    virtual std::string GetName() const = 0;

    // Every change mark above NeverRead goes back to ReadAgain, in the whole subtree, so the
    // values are read again when they show.
    void ReleaseValueTexts();
    // Drops the children (their rows go with them).
    void DeleteChildren();

    WatchItem* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<WatchItem>>& Children() const { return children_; }
    WatchFormat Format() const { return format_; }
    void SetFormat(WatchFormat format) { format_ = format; }
    ChangeMark& Mark() { return mark_; }
    const ChangeMark& Mark() const { return mark_; }
    bool StillPresent() const { return stillPresent_; }
    void SetStillPresent(bool present) { stillPresent_ = present; }
    bool UserEntered() const { return userEntered_; }
    void SetUserEntered(bool entered) { userEntered_ = entered; }
    // A try to expand found nothing to show: the row loses its expand mark.
    bool ChildrenRefused() const { return childrenRefused_; }

protected:
    WatchItem(WatchItem* parent, dbginfo::BaseType* type) : parent_(parent), type_(type) {}

    WatchItem* parent_;
    dbginfo::BaseType* type_;

private:
    void AddElements(dbginfo::BaseType* elementType, uint32_t count);
    void AddMembers(const dbginfo::BaseType* structure);

    std::vector<std::unique_ptr<WatchItem>> children_;
    bool childrenMade_ = false;
    bool childrenRefused_ = false;
    WatchFormat format_ = WatchFormat::Default;
    ChangeMark mark_;
    bool expanded_ = false;
    bool stillPresent_ = true;
    bool userEntered_ = false;
};

// A debug symbol of a symbol list.
struct WatchSymbol {
    const dbginfo::Scope* scope = nullptr;
    std::string name;
    int32_t value = 0;
    dbginfo::BaseType* type = nullptr;
    StorageClass storage = StorageClass::DataMemory;

    bool operator==(const WatchSymbol&) const = default;
};

class SymbolItem final : public WatchItem {
public:
    explicit SymbolItem(WatchSymbol symbol) : WatchItem(nullptr, symbol.type), symbol_(std::move(symbol)) {}
    const WatchSymbol& Symbol() const { return symbol_; }
    bool GetLocation(WatchEnvironment& env, TargetLocation& location) override;
    std::string GetName() const override { return symbol_.name; }

private:
    WatchSymbol symbol_;
};

class ExpressionItem final : public WatchItem {
public:
    // Parses at once.
    ExpressionItem(std::string text, WatchEnvironment& env);

    int GetElementCount() const override;
    bool Parse(WatchEnvironment& env) override;
    bool Validate(WatchEnvironment& env) override;
    bool GetTypeText(std::string& text) const override;
    dbginfo::BaseType* GetType() const override { return validated_ ? type_ : nullptr; }
    bool GetLocation(WatchEnvironment& env, TargetLocation& location) override;
    std::string GetName() const override { return text_; }

    // Replaces the text and parses it; the children go. False when the text is unchanged.
    bool SetText(std::string text, WatchEnvironment& env);
    bool Parsed() const { return parsed_; }
    bool Validated() const { return validated_; }

private:
    std::string text_;
    std::unique_ptr<DbgNodePool> pool_ = std::make_unique<DbgNodePool>();
    std::vector<std::string> errors_;
    bool parsed_ = false;
    bool validated_ = false;
};

class StructureMemberItem final : public WatchItem {
public:
    StructureMemberItem(WatchItem* parent, const dbginfo::Member& member)
        : WatchItem(parent, member.type), member_(member) {}
    bool GetLocation(WatchEnvironment& env, TargetLocation& location) override;
    std::string GetName() const override { return member_.name != nullptr ? member_.name : ""; }

private:
    dbginfo::Member member_;
};

class ArrayMemberItem final : public WatchItem {
public:
    ArrayMemberItem(WatchItem* parent, dbginfo::BaseType* elementType, uint32_t index);
    bool GetLocation(WatchEnvironment& env, TargetLocation& location) override;
    std::string GetName() const override { return "[" + std::to_string(index_) + "]"; }

private:
    uint32_t index_;
    uint32_t elementSize_; // in bytes; a 3-byte element counts 2
};

} // namespace qor
