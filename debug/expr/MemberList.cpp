// Flattening a structure's members depth first.
#include "debug/expr/MemberList.h"

namespace qor {

using dbginfo::BaseType;
using dbginfo::TypeKind;

namespace {

bool IsStructure(const BaseType* type) {
    return type != nullptr && type->Kind() == TypeKind::StructUnion;
}

} // namespace

bool MemberList::Build(const BaseType* type) {
    Clear();
    const BaseType* structure = dbginfo::SkipConstTypes(type);
    if (!IsStructure(structure))
        return false;
    Add(structure, 0, 0);
    return true;
}

void MemberList::Add(const BaseType* structure, int depth, uint32_t offset) {
    if (depth >= MaxDepth)
        return;
    for (const dbginfo::Member& member : *structure->Members()) {
        const BaseType* type = dbginfo::SkipConstTypes(member.type);
        Entry entry;
        // The entry points into the type's own member list, so it stays usable only while the
        // debug types live.
        entry.member = &member;
        entry.number = static_cast<int>(entries_.size());
        entry.depth = depth;
        // Offsets add up from the outermost structure: a member at word 2 of a structure at word 4
        // gets 6.
        entry.offset = offset + member.offset;
        entry.highWordFirst = !member.lowWordFirst && !IsFarPointer(type);
        entries_.push_back(entry);
        // The parent is stored before its members, which keeps each number equal to the entry's
        // index in the list.
        if (IsStructure(type))
            Add(type, depth + 1, entry.offset);
    }
}

} // namespace qor
