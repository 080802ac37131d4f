// Reading type texts into shared type nodes, and the structure tags that the records
// STRUCT, UNION and FIELD describe. Prefixes nest (a pointer to a const of an array of ...);
// the nesting is bounded so that a hostile or broken debug file cannot exhaust the stack.
#include "debug/info/DebugInfo.h"

#include "common/TextHelpers.h"

#include <limits>

namespace qor {

using namespace dbginfo;

namespace {

// Reads a decimal number at the front of text; false when there is none, it is 0 or it does
// not fit in 31 bits.
bool ReadCount(std::string_view& text, uint32_t& value) {
    // The 64-bit number is checked after each digit, so it cannot wrap before the limit is
    // noticed.
    uint64_t number = 0;
    size_t used = 0;
    while (used < text.size() && IsAsciiDigit(text[used])) {
        number = number * 10 + static_cast<uint64_t>(text[used] - '0');
        // On this exit text and value are untouched. For a 0 or no digits the function also
        // returns false, but value is set to 0 and any digits are consumed; the bitfield case
        // relies on that difference.
        if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return false;
        ++used;
    }
    text.remove_prefix(used);
    value = static_cast<uint32_t>(number);
    return used > 0 && value > 0;
}

bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return !text.empty();
}

} // namespace

BaseType* DebugInfo::ParseTypeSpec(bool& iram, std::string_view typeText, bool dropConst) {
    // Cleared once here and not in ParseTypeText, whose nested calls may only set it; a reset
    // there would lose a prefix already seen.
    iram = false;
    return ParseTypeText(iram, typeText, dropConst, 0);
}

BaseType* DebugInfo::ParseTypeText(bool& iram, std::string_view typeText, bool dropConst, int depth) {
    // The null travels up through all callers, so a text nested too deeply gives no type at all
    // rather than a shortened one.
    if (depth > MaxTypeNesting) {
        Message("type text nested too deeply");
        return nullptr;
    }
    // Unknown characters and the IRAM prefix are skipped in this loop, so that a long run of
    // them costs no nesting.
    while (!typeText.empty()) {
        char first = typeText.front();
        std::string_view rest = typeText.substr(1);
        switch (first) {
        case '@':
            return nullptr;
        case 'C':
            return GetScalar(ScalarKind::Char, false);
        case 'c':
            return GetScalar(ScalarKind::Char, true);
        case 'I':
            return GetScalar(ScalarKind::Short, false);
        case 'i':
        case 's':
            return GetScalar(ScalarKind::Short, true);
        case 'S':
            // A bare 'S' is the same node as 'I'. "S[" starts a structure name, and any other
            // character behind 'S' makes the text unreadable.
            if (rest.empty())
                return GetScalar(ScalarKind::Short, false);
            return rest.front() == '[' ? ParseStructureType(rest.substr(1)) : nullptr;
        case 'D':
            return GetScalar(ScalarKind::TByte, false);
        case 'L':
            return GetScalar(ScalarKind::Long, false);
        case 'l':
            return GetScalar(ScalarKind::Long, true);
        case 'V':
            return SingleRoot(voidType_, TypeKind::Void);
        case '$':
            return SingleRoot(addressType_, TypeKind::Address);
        case 'p':
        case 'P':
        case 'f':
        case 'k': {
            // The inner type is read first and the node for this prefix is derived from it on the
            // way back: "pkC" finds the char, then its const, then the pointer to that. With
            // dropConst the 'k' step returns its inner type, leaving a pointer to char.
            BaseType* inner = ParseTypeText(iram, rest, dropConst, depth + 1);
            if (inner == nullptr)
                return nullptr;
            if (first == 'k')
                return dropConst ? inner : DerivedOf(inner, TypeKind::Const);
            if (first == 'f')
                return DerivedOf(inner, TypeKind::Function);
            return DerivedOf(inner, first == 'P' ? TypeKind::FarPointer : TypeKind::Pointer);
        }
        case 'w':
            // The flag is for the whole text wherever the prefix stands, so "pwi" sets it as "wpi"
            // does. Continuing here skips the message about unknown characters.
            iram = true;
            typeText = rest;
            continue;
        case 'A':
            if (!rest.empty() && rest.front() == '[')
                return ParseArrayType(iram, rest.substr(1), dropConst, depth);
            // An 'A' without its bracket is reported and skipped like an unknown character,
            // whereas a malformed text behind "A[" ends the parse with null.
            break;
        case 'F':
            if (!rest.empty() && rest.front() == '[') {
                std::string_view at = rest.substr(1);
                uint32_t offset = 0;
                uint32_t width = 0;
                bool hasOffset = !at.empty() && IsAsciiDigit(at.front());
                // The result is ignored because ReadCount refuses 0, which is a valid bit offset;
                // hasOffset checks for a digit instead. "F[0:3]" gives offset 0 and width 3. For
                // an oversized offset the digits stay in place, so the test for ':' fails.
                ReadCount(at, offset);
                if (!hasOffset || at.empty() || at.front() != ':')
                    return nullptr;
                at.remove_prefix(1);
                if (!ReadCount(at, width) || at.empty() || at.front() != ']')
                    return nullptr;
                // Bitfields are not looked up first, so each bitfield text makes a new root node
                // even when offset and width repeat.
                auto* field = new BitfieldType(offset, width, allTypes_);
                AddRoot(field);
                return field;
            }
            break;
        default:
            if (IsAsciiDigit(first)) {
                // Only digits that reach the end of the text can be a count. In "4i" the 4 is
                // reported and skipped, and the result is the assembler short.
                bool allDigits = AllDigits(typeText);
                // Every rest of a digit run is all digits exactly when the run reaches the end,
                // so the run is walked once instead of rescanned from every position.
                for (; !typeText.empty() && IsAsciiDigit(typeText.front()); typeText.remove_prefix(1)) {
                    std::string_view digits = typeText;
                    uint32_t count = 0;
                    // A run that is just "0" fails in ReadCount, is reported and leaves no text,
                    // so the result is null.
                    if (allDigits && ReadCount(digits, count)) {
                        if (messageSink_)
                            Message("Synthesizing Assembler Array " + std::string(typeText) + "\n");
                        return new ArrayType(GetScalar(ScalarKind::Short, true), count, count, allTypes_);
                    }
                    if (messageSink_)
                        Message("Unknown Type Spec " + std::string(typeText) + "\n");
                }
                continue;
            }
            break;
        }
        // The sink is tested first so that no message text is built when nobody listens.
        if (messageSink_)
            Message("Unknown Type Spec " + std::string(typeText) + "\n");
        typeText = rest;
    }
    return nullptr;
}

// After "A[": size in words, then one or more ":count", then ']' and the element type. The
// outer dimension comes first; each inner one covers the outer size divided by the outer count.
BaseType* DebugInfo::ParseArrayType(bool& iram, std::string_view typeText, bool dropConst, int depth) {
    uint32_t words = 0;
    if (!ReadCount(typeText, words))
        return nullptr;
    uint32_t bytes = words * 2;                            // below 2^32: ReadCount stops at 31 bits
    std::vector<std::pair<uint32_t, uint32_t>> dimensions; // (total bytes, count), outer first
    while (!typeText.empty() && typeText.front() == ':') {
        typeText.remove_prefix(1);
        uint32_t count = 0;
        if (!ReadCount(typeText, count))
            return nullptr;
        // "A[6:3:2]i" has 6 words, so 12 bytes: the outer dimension is stored as 12 bytes with
        // count 3, the inner as 4 bytes with count 2. ReadCount never accepts 0, so the division
        // below is always defined.
        dimensions.emplace_back(bytes, count);
        bytes /= count;
        // Each dimension becomes a nested array node, but this loop does not recurse, so the depth
        // check in ParseTypeText would not bound them.
        if (dimensions.size() > static_cast<size_t>(MaxTypeNesting)) {
            Message("type text nested too deeply");
            return nullptr;
        }
    }
    if (dimensions.empty() || typeText.empty() || typeText.front() != ']')
        return nullptr;
    BaseType* type = ParseTypeText(iram, typeText.substr(1), dropConst, depth + 1);
    if (type == nullptr)
        return nullptr;
    // Built from the innermost dimension outwards, as each array needs its finished element type:
    // in the example the 4-byte array of two first, then the 12-byte array of three around it.
    for (auto it = dimensions.rbegin(); it != dimensions.rend(); ++it) {
        // An array of const elements is itself wrapped in const. The next round sees that const,
        // so it reaches the outermost array and code that looks only at the top node still finds
        // it.
        bool constElement = type->Kind() == TypeKind::Const;
        type = new ArrayType(type, it->first, it->second, allTypes_);
        if (constElement)
            type = DerivedOf(type, TypeKind::Const);
    }
    return type;
}

// After "S[": the tag name up to ']'.
BaseType* DebugInfo::ParseStructureType(std::string_view typeText) {
    size_t close = typeText.find(']');
    // Without a ']' the whole rest is the name. Text behind the bracket is ignored.
    std::string_view name = typeText.substr(0, close);
    if (StructUnionType* existing = FindStructure(name))
        return existing;
    // The tag may still be undescribed here; a later STRUCT or UNION record fills in the same
    // object, which the type already refers to. Until FinishTypes runs, the type is not in the
    // root list.
    Tag& tag = TagNamed(name);
    auto* type = new StructUnionType(tag, allTypes_);
    tag.type = type;
    structures_.push_back(type);
    loadingStructures_.push_back(type);
    return type;
}

StructUnionType* DebugInfo::FindStructure(std::string_view name) const {
    for (StructUnionType* type : structures_) {
        std::string_view tag = type->TagName();
        // A type whose tag is "tagPOINT" or "_tagPOINT" is also found as "POINT", but not the
        // other way round. The first match in order of creation wins, and the size tests make sure
        // that the part behind the prefix is the whole name.
        if (tag == name || (tag.size() == name.size() + 3 && tag.substr(0, 3) == "tag" && tag.substr(3) == name) ||
            (tag.size() == name.size() + 4 && tag.substr(0, 4) == "_tag" && tag.substr(4) == name))
            return type;
    }
    return nullptr;
}

ScalarType* DebugInfo::GetScalar(ScalarKind kind, bool assembler) {
    // The index needs a kind of at least 1. The slot is a reference, so the new node is stored in
    // the table and each pair of kind and assembler flag has one node.
    ScalarType*& slot = scalars_[static_cast<int>(kind) - 1][assembler ? 1 : 0];
    if (slot == nullptr) {
        slot = new ScalarType(kind, assembler, allTypes_);
        AddRoot(slot);
    }
    return slot;
}

BaseType* DebugInfo::SingleRoot(BaseType*& slot, TypeKind kind) {
    if (slot == nullptr) {
        // Any kind but Void makes the address type; the callers pass only these two.
        if (kind == TypeKind::Void)
            slot = new VoidType(allTypes_);
        else
            slot = new AddressType(allTypes_);
        AddRoot(slot);
    }
    return slot;
}

BaseType* DebugInfo::GetConstOf(BaseType* type) {
    // The search compares pointers without reading through type, so null or a pointer to a foreign
    // node simply gives null.
    return Owns(type) ? DerivedOf(type, TypeKind::Const) : nullptr;
}

BaseType* DebugInfo::GetPointerTo(BaseType* type, bool far) {
    return Owns(type) ? DerivedOf(type, far ? TypeKind::FarPointer : TypeKind::Pointer) : nullptr;
}

BaseType* DebugInfo::DerivedOf(BaseType* type, TypeKind kind) {
    for (BaseType* at = type->FirstDerived(); at != nullptr; at = at->NextInList()) {
        // A request for a near pointer must not be answered with a node that reports itself far,
        // hence the extra test besides the kind.
        if (at->Kind() == kind && !(kind == TypeKind::Pointer && at->IsFar()))
            return at;
    }
    switch (kind) {
    case TypeKind::Const:
        return new ConstType(type, allTypes_);
    case TypeKind::Function:
        return new FunctionType(type, allTypes_);
    case TypeKind::FarPointer:
        return new FarPointerType(type, allTypes_);
    default:
        return new PointerType(type, false, allTypes_);
    }
}

void DebugInfo::AddRoot(BaseType* type) {
    // Add a node only once and only if it is in no other list: DerivedOf walks derived types
    // through the same link, so a second insertion would cut or loop a list.
    type->nextInList_ = rootTypes_;
    rootTypes_ = type;
}

bool DebugInfo::Owns(const BaseType* type) const {
    for (const BaseType* at = allTypes_; at != nullptr; at = at->nextOfAll_) {
        if (at == type)
            return true;
    }
    return false;
}

Tag& DebugInfo::TagNamed(std::string_view name) {
    auto found = tags_.find(name);
    if (found != tags_.end())
        return *found->second;
    auto tag = std::make_unique<Tag>();
    tag->name = Intern(name);
    Tag& result = *tag;
    // The map holds the tag by pointer, so the reference returned, openTag_ and the types that
    // refer to the tag stay valid while more tags are added.
    tags_.emplace(std::string(name), std::move(tag));
    return result;
}

const Tag* DebugInfo::FindTag(std::string_view name) const {
    auto found = tags_.find(name);
    return found != tags_.end() ? found->second.get() : nullptr;
}

void DebugInfo::OpenTag(std::string_view name, uint32_t words, bool isUnion) {
    Tag& tag = TagNamed(name);
    // A size of 0 or more means that the tag has been described. A tag that only a type text has
    // named is still negative and may be filled in now.
    if (tag.size >= 0) {
        openTag_ = nullptr; // described twice: the second description's fields are dropped
        return;
    }
    // Doubled in 64 bits and then clamped, because the size is signed and negative means
    // undescribed. 3 words give 6 bytes; 0x80000000 words give 2147483647.
    uint64_t bytes = static_cast<uint64_t>(words) * 2;
    tag.size = bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                                  : static_cast<int32_t>(bytes);
    tag.isUnion = isUnion;
    openTag_ = &tag;
}

void DebugInfo::AddMember(std::string_view name, uint32_t offset, BaseType* type) {
    // Fields of a repeated description arrive with no open tag and are dropped here, while the
    // records themselves remain acceptable.
    if (openTag_ == nullptr)
        return;
    Member member;
    member.name = Intern(name);
    member.offset = offset;
    member.type = type;
    // The lengths require at least one character before the suffix: "x_LE" and "p_far" qualify, a
    // bare "_LE" does not.
    member.lowWordFirst =
        (name.size() >= 4 && HasSuffixNoCase(name, "_LE")) || (name.size() >= 5 && HasSuffixNoCase(name, "_Far"));
    openTag_->members.push_back(member);
}

void DebugInfo::CloseTag() {
    if (openTag_ == nullptr)
        return;
    const auto& members = openTag_->members;
    // A segment marker is a structure of exactly two pointers, the second to the structure
    // tagSEGMENT_MARKER; const is ignored on the members and on the target. This can be judged
    // only at END, when the member list is complete. A member's type may be null, so each step is
    // tested.
    if (!openTag_->isUnion && members.size() == 2) {
        const BaseType* first = SkipConstTypes(members[0].type);
        const BaseType* second = SkipConstTypes(members[1].type);
        const BaseType* target =
            second != nullptr && second->Kind() == TypeKind::Pointer ? SkipConstTypes(second->Base()) : nullptr;
        openTag_->segmentMarker = first != nullptr && first->Kind() == TypeKind::Pointer && target != nullptr &&
                                  target->Kind() == TypeKind::StructUnion && target->TagName() != nullptr &&
                                  std::string_view(target->TagName()) == "tagSEGMENT_MARKER";
    }
    openTag_ = nullptr;
}

void DebugInfo::FinishTypes() {
    // Call this after the last record: the segment marker flag is known only once a tag's
    // description has closed, which may be long after its first use. A structure becomes a root
    // unless it is a segment marker that resolves.
    for (StructUnionType* type : loadingStructures_) {
        if (!type->TagRecord()->segmentMarker || !type->Resolve())
            AddRoot(type);
    }
    // Emptying the list keeps a second call from adding the same nodes to the root list again.
    // FindStructure still finds them through structures_.
    loadingStructures_.clear();
}

} // namespace qor
