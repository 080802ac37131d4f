// The table of included Wyx programs; see WyxInclusionTable.h.
#include "asm/wyx/WyxInclusionTable.h"

#include "asm/wyx/CAsm24.h"

#include <algorithm>

namespace qor {

// Owns the nested assemblers in statement order and keeps two positions over them: the statement a
// stage is at, and how many programs a name may reach.
WyxInclusionTable::WyxInclusionTable() = default;
WyxInclusionTable::~WyxInclusionTable() = default;

void WyxInclusionTable::Clear() {
    entries_.clear();
    running_ = 0;
    known_ = 0;
}

// The returned reference holds only until the next Add, which may reallocate the vector.
WyxProgramEntry& WyxInclusionTable::Add(std::unique_ptr<CAsm24> program) {
    entries_.push_back(WyxProgramEntry{std::move(program), std::string(), true});
    return entries_.back();
}

WyxProgramEntry* WyxInclusionTable::AtRunning() {
    return running_ < entries_.size() ? &entries_[running_] : nullptr;
}

void WyxInclusionTable::Advance() {
    ++running_;
    // running_ also counts statements without an entry: after 65 statements with a full table of
    // 64, it is 65 and known_ stays 64.
    known_ = std::min(running_, entries_.size());
}

CAsm24* WyxInclusionTable::FindKnown(std::string_view name) const {
    // Bounded again because KnowAllMet copies running_ unchecked, and that may lie past the end.
    const size_t count = std::min(known_, entries_.size());
    for (size_t i = 0; i < count; ++i)
        if (entries_[i].name == name && entries_[i].program)
            return entries_[i].program.get();
    return nullptr;
}

} // namespace qor
