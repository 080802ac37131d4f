// External-name list numbered on first use.
#include "asm/object/NumberedNameList.h"

namespace qor {

// One chain is split at firstUnnumbered_, and an index leads from each name to its node, so
// numbering takes a hash look-up and a relinking. After A then B are added the chain is B, A;
// using A gives it 0 and moves it before B.
void NumberedNameList::Add(std::string_view name) {
    firstUnnumbered_ = chain_.insert(firstUnnumbered_, Node{Unnumbered, std::string(name)});
    const auto [entry, added] = firstOfName_.try_emplace(firstUnnumbered_->name, firstUnnumbered_);
    if (!added && entry->second->number == Unnumbered)
        entry->second = firstUnnumbered_;
}

const NumberedNameList::Node* NumberedNameList::FindAndNumber(std::string_view name) {
    const auto entry = firstOfName_.find(name);
    if (entry == firstOfName_.end())
        return nullptr;
    const NodeIterator node = entry->second;
    if (node->number == Unnumbered) {
        node->number = numbered_++;
        // A node at the boundary joins the numbered part by moving the boundary past it; splice
        // keeps iterators valid, so the index still holds.
        if (node == firstUnnumbered_)
            ++firstUnnumbered_;
        else
            chain_.splice(firstUnnumbered_, chain_, node);
    }
    return &*node;
}

void NumberedNameList::Clear() {
    firstOfName_.clear();
    chain_.clear();
    firstUnnumbered_ = chain_.end();
    numbered_ = 0;
}

} // namespace qor
