// Locations, children and the expression handling of the watch list's items.
#include "debugviews/WatchItems.h"

#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionContext.h"
#include "debug/expr/DbgExpressionEval.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/expr/TargetValue.h"

#include <algorithm>

namespace qor {

using dbginfo::BaseType;
using dbginfo::TypeKind;

namespace {

// Null answers false, so a caller can pass the result of SkipConstTypes without a check of its
// own.
bool IsNearPointer(const BaseType* type) {
    return type != nullptr && type->Kind() == TypeKind::Pointer && !type->IsFar();
}

// Children are addressed from what a pointer points to; `own` is where the pointer lies.
bool ThroughPointer(WatchEnvironment& env, const TargetLocation& own, TargetLocation& location) {
    const BaseType* type = dbginfo::SkipConstTypes(own.type);
    // Anything but a pointer holds its children in place: the members of a structure at 0x100 are
    // counted from 0x100.
    if (!IsNearPointer(type) && !IsFarPointer(type)) {
        location = own;
        return true;
    }
    uint32_t value = 0;
    // The pointer's value exists only on the target, so without a target or a readable value the
    // children have no address.
    if (env.target == nullptr || !TargetValue(*env.target, own).ReadValue(value))
        return false;
    BaseType* pointee = type->Base();
    // Start from a fresh location so that nothing of the place where the pointer itself lies
    // carries over to what it points to.
    location = TargetLocation();
    if (IsFarPointer(type)) {
        location.Set(LocationKind::FullAddress, value);
    } else {
        // A near pointer has only 16 bits and doesn't say which memory they address; a const
        // pointee selects the constant page, anything else the data page. A value of 0x51234 is
        // cut to 0x1234.
        const bool toConst = pointee != nullptr && pointee->Kind() == TypeKind::Const;
        location.Set(toConst ? LocationKind::ConstantPage : LocationKind::DataPage, value & 0xFFFF);
    }
    location.type = pointee;
    return true;
}

bool IsRegisterLetter(char c) {
    return c == 'r' || c == 'R';
}

bool IsRegisterDigit(char c) {
    return c >= '0' && c <= '7';
}

} // namespace

// Tries each '@' in turn, so an earlier one that no register follows doesn't hide a later match.
// "x@r2r5" gives 0x205, the first register in the high byte; "x@r3" gives 3 | 22 << 8 = 0x1603.
// `value` is left alone when nothing matches.
bool ParseRegisterVariable(const std::string& name, uint32_t& value) {
    for (size_t at = name.find('@'); at != std::string::npos; at = name.find('@', at + 1)) {
        // The length test must come first: it keeps both index accesses inside the name.
        if (at + 2 >= name.size() || !IsRegisterLetter(name[at + 1]) || !IsRegisterDigit(name[at + 2]))
            continue;
        const uint32_t first = static_cast<uint32_t>(name[at + 2] - '0');
        if (at + 4 < name.size() && IsRegisterLetter(name[at + 3]) && IsRegisterDigit(name[at + 4])) {
            value = static_cast<uint32_t>(name[at + 4] - '0') | first << 8;
            return true;
        }
        value = first | NoSecondRegister << 8;
        return true;
    }
    return false;
}

// Const wrappers are looked through, so a const scalar counts as editable. An expression that
// isn't validated has a null type and is refused.
bool WatchItem::IsValueEditable() const {
    const BaseType* type = dbginfo::SkipConstTypes(GetType());
    return type != nullptr &&
           (IsNearPointer(type) || type->Kind() == TypeKind::Scalar || type->Kind() == TypeKind::Bitfield);
}

std::string WatchItem::GetTypeCode() const {
    std::string text;
    if (GetType() != nullptr)
        dbginfo::FormatTypeCode(text, GetType());
    return text;
}

// An element count makes even a plain scalar expandable, but without a type there is nothing to
// build rows from.
bool WatchItem::IsExpandable() const {
    const BaseType* type = GetType();
    return type != nullptr && (GetElementCount() > 0 || dbginfo::IsExpandableDebugType(type));
}

// Collapsing keeps the children but closes the whole subtree, so opening the item again shows one
// level. Expanding touches this item alone.
void WatchItem::SetExpanded(bool expanded) {
    expanded_ = expanded;
    if (!expanded)
        for (auto& child : children_)
            child->SetExpanded(false);
}

// The comparison relies on NeverRead being ordered below the states that follow a read. A mark
// still at NeverRead stays there.
void WatchItem::ReleaseValueTexts() {
    if (mark_.state > ChangeMark::NeverRead)
        mark_.state = ChangeMark::ReadAgain;
    for (auto& child : children_)
        child->ReleaseValueTexts();
}

// Returns the item to its unbuilt state, so the next CreateChildren starts over. Pointers to the
// old children dangle from here on; whoever keeps rows must rebuild them.
void WatchItem::DeleteChildren() {
    children_.clear();
    childrenMade_ = false;
    childrenRefused_ = false;
    expanded_ = false;
}

// Elements and members call this on their parent, which in turn asks its own parent, up to the
// root. No address is cached: each request reads the pointers on the way again.
bool WatchItem::GetTargetLocation(WatchEnvironment& env, TargetLocation& location) {
    TargetLocation own;
    return GetLocation(env, own) && ThroughPointer(env, own, location);
}

void WatchItem::AddElements(BaseType* elementType, uint32_t count) {
    // Byte elements lie two to a word: one row per word, indexed by its first byte.
    const bool bytes = elementType != nullptr && elementType->SizeInBytes() == 1;
    // Five byte elements round up to 6, giving rows [0], [2] and [4]; five word elements give [0]
    // to [4].
    const uint32_t step = bytes ? 2 : 1;
    const uint32_t rows = bytes ? (count + 1) / 2 * 2 : count;
    for (uint32_t index = 0; index < rows; index += step)
        children_.push_back(std::make_unique<ArrayMemberItem>(this, elementType, index));
}

void WatchItem::AddMembers(const BaseType* structure) {
    for (const dbginfo::Member& member : *structure->Members())
        children_.push_back(std::make_unique<StructureMemberItem>(this, member));
}

// The outcome is kept, also when no children were found, until DeleteChildren clears it. A missing
// type returns before the flag is set, so an expression can try again once it is validated.
bool WatchItem::CreateChildren(WatchEnvironment& env) {
    if (childrenMade_)
        return !children_.empty();
    const BaseType* type = dbginfo::SkipConstTypes(GetType());
    if (type == nullptr)
        return false;
    childrenMade_ = true;
    const int requested = GetElementCount();
    switch (type->Kind()) {
    case TypeKind::Pointer:
    case TypeKind::FarPointer: {
        BaseType* pointee = type->Base();
        const BaseType* target = dbginfo::SkipConstTypes(pointee);
        if (target == nullptr || target->Kind() != TypeKind::StructUnion) {
            // Without a count, -1 becomes 1 and the pointer shows the single element [0].
            AddElements(pointee, static_cast<uint32_t>(std::max(requested, 1)));
            break;
        }
        // A null pointer to a structure has no members to show.
        TargetLocation own;
        uint32_t value = 0;
        // The value is read only to tell null from non-null; the members find their addresses
        // later through GetTargetLocation.
        if (GetLocation(env, own) && env.target != nullptr && TargetValue(*env.target, own).ReadValue(value) &&
            value != 0)
            AddMembers(target);
        break;
    }
    case TypeKind::StructUnion:
        AddMembers(type);
        break;
    case TypeKind::Scalar:
        // A scalar has children only on request: a count of 3 on a word shows it and the next two
        // words as elements of the same type.
        if (requested >= 1)
            AddElements(GetType(), static_cast<uint32_t>(requested));
        break;
    case TypeKind::Array: {
        TargetLocation own;
        uint32_t address = 0;
        // An array whose address can't be resolved gets no rows. A requested count replaces the
        // declared one and may be smaller or larger.
        if (type->ElementCount() > 0 && GetLocation(env, own) && env.target != nullptr &&
            TargetValue(*env.target, own).ResolveAddress(address) != LocationKind::Invalid)
            AddElements(type->Base(), requested >= 1 ? static_cast<uint32_t>(requested) : type->ElementCount());
        break;
    }
    default:
        break;
    }
    childrenRefused_ = children_.empty();
    return !children_.empty();
}

// Turns the storage class and the symbol's value into a location; the value is an address, an
// offset or packed registers depending on the class. StorageClass::None keeps the default location
// and still returns true.
bool SymbolItem::GetLocation(WatchEnvironment& env, TargetLocation& location) {
    location = TargetLocation();
    const auto value = static_cast<uint32_t>(symbol_.value);
    switch (symbol_.storage) {
    case StorageClass::DataMemory:
        location.Set(LocationKind::DataPage, value);
        break;
    case StorageClass::InternalRam:
        location.Set(LocationKind::InternalRam, value);
        break;
    case StorageClass::FrameRelative:
        location.Set(LocationKind::FrameLocal, value);
        break;
    case StorageClass::WyxProgram:
        if (env.wyxBase == 0)
            return false;
        // The OR equals a sum only while the base and the value share no set bits: 0x20000 and
        // 0x34 give 0x20034.
        location.Set(LocationKind::WyxMemory, value | env.wyxBase);
        break;
    case StorageClass::Register:
        location.Set(((value >> 8) & 0xFF) < 0x15 ? LocationKind::CoreRegisterPair : LocationKind::CoreRegister, value);
        break;
    case StorageClass::None:
        break;
    }
    location.type = type_;
    return true;
}

// The type starts as null and is known only after Validate.
ExpressionItem::ExpressionItem(std::string text, WatchEnvironment& env)
    : WatchItem(nullptr, nullptr), text_(std::move(text)) {
    Parse(env);
}

int ExpressionItem::GetElementCount() const {
    return parsed_ && pool_->FormatDigits() > 0 ? pool_->FormatDigits() : -1;
}

// Resetting the pool discards the previous tree before the new one is built. Clearing validated_
// hides the old type from GetType, but type_ itself stays so that Validate can tell whether the
// result type really changed.
bool ExpressionItem::Parse(WatchEnvironment& env) {
    pool_->Reset();
    errors_.clear();
    DbgExpressionSource source(errors_);
    source.SetInput(text_, false);
    DbgExpressionLexer lexer(source, *pool_, env.info);
    DbgExpr parser;
    parsed_ = ParseDbgExpression(parser, lexer, source) == 0 && pool_->Root() != nullptr;
    validated_ = false;
    return parsed_;
}

// Without a parsed tree or a target it returns before touching errors_, so a parse error stays
// visible in the type column. False means "type unchanged", not "invalid"; callers ask Validated()
// for that.
bool ExpressionItem::Validate(WatchEnvironment& env) {
    if (!parsed_ || env.target == nullptr)
        return false;
    errors_.clear();
    DbgExpressionContext context(env.info, *env.target, errors_);
    context.SetSourcePosition(env.scopeFile, env.scopeLine);
    context.SetWyxBase(env.wyxBase);
    context.SetMap(env.map);
    validated_ = TypeDbgExpression(*pool_->Root(), context) && pool_->Root()->resultType != nullptr;
    BaseType* result = validated_ ? pool_->Root()->resultType : nullptr;
    // An unchanged type keeps the children and their expansion across refreshes.
    if (result == type_)
        return false;
    DeleteChildren();
    type_ = result;
    return true;
}

bool ExpressionItem::GetTypeText(std::string& text) const {
    if (validated_)
        text = GetTypeCode();
    else if (!errors_.empty())
        text = errors_.front();
    else
        text = parsed_ ? "Not validated" : "Not parsed";
    return true;
}

bool ExpressionItem::GetLocation(WatchEnvironment& env, TargetLocation& location) {
    if (!validated_ || env.target == nullptr)
        return false;
    // Errors go to a local list, so evaluating for display doesn't replace the message that
    // GetTypeText shows.
    std::vector<std::string> errors;
    DbgExpressionContext context(env.info, *env.target, errors);
    context.SetSourcePosition(env.scopeFile, env.scopeLine);
    context.SetWyxBase(env.wyxBase);
    context.SetMap(env.map);
    TargetLocation record;
    if (!EvaluateDbgExpression(*pool_->Root(), context, record) || record.kind == LocationKind::Invalid)
        return false;
    // The caller's location is written only on success, with the type found by validation.
    location = record;
    location.type = type_;
    return true;
}

// Only parses; the caller has to validate before the item has a type or a location again.
bool ExpressionItem::SetText(std::string text, WatchEnvironment& env) {
    if (text == text_)
        return false;
    DeleteChildren();
    type_ = nullptr;
    text_ = std::move(text);
    Parse(env);
    return true;
}

ArrayMemberItem::ArrayMemberItem(WatchItem* parent, BaseType* elementType, uint32_t index)
    : WatchItem(parent, elementType), index_(index) {
    const uint32_t size = elementType != nullptr ? elementType->SizeInBytes() : 0;
    // A 3-byte element is stepped by 2 bytes, which is one word per index.
    elementSize_ = size == 3 ? 2 : size;
}

bool ArrayMemberItem::GetLocation(WatchEnvironment& env, TargetLocation& location) {
    TargetLocation base;
    if (!parent_->GetTargetLocation(env, base))
        return false;
    // Addresses count 16-bit words.
    location = base;
    // Sizes are in bytes, hence the division: 4-byte element 3 lies 4 * 3 / 2 = 6 words on, byte
    // element 4 lies 2 words on.
    location.Set(base.kind, base.address + elementSize_ * index_ / 2);
    location.highWordFirst = base.highWordFirst;
    location.type = type_;
    return true;
}

bool StructureMemberItem::GetLocation(WatchEnvironment& env, TargetLocation& location) {
    TargetLocation base;
    if (!parent_->GetTargetLocation(env, base))
        return false;
    location = base;
    // The member offset is added unscaled, unlike an element's: offset 3 from 0x200 is 0x203.
    location.Set(base.kind, base.address + member_.offset);
    // A member marked low word first overrides the order inherited from its parent.
    location.highWordFirst = base.highWordFirst && !member_.lowWordFirst;
    location.type = type_;
    return true;
}

} // namespace qor
