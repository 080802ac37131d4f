// Records of library index entries for the documentation pages.
#include "tools/docs/LibraryIndexDocView.h"

namespace qor {
namespace {

// Gives the documentation pages records that own copies of the texts of index nodes. Both lookups
// first compare the index's generation with the one seen last and drop every record on a
// difference, because the maps are keyed by node addresses. A search then makes or reuses one
// record per node it returns and notes the way back from record to node, which the parent lookup
// needs to reach the owner.
std::string TextOf(const char* interned) {
    return interned ? std::string(interned) : std::string();
}

} // namespace

const LibraryIndexRecord* LibraryIndexDocView::RecordOf(const LibraryIndexNode& node) const {
    std::unique_ptr<LibraryIndexRecord>& record = records_[&node];
    // The map access above inserts an empty pointer for a new node, so an empty pointer means the
    // record is still to be made.
    if (!record) {
        record = std::make_unique<LibraryIndexRecord>();
        record->name = TextOf(node.name);
        record->text = TextOf(node.detail);
        record->arguments = TextOf(node.cArgs);
        record->asmArguments = TextOf(node.asmArgs);
        record->description = TextOf(node.extra);
        for (const char* member : node.members)
            record->list.push_back(TextOf(member));
        record->kind = node.kind;
        if (node.owner)
            record->parentName = node.owner->Prefix();
        nodes_[record.get()] = &node;
    }
    return record.get();
}

std::vector<const LibraryIndexRecord*> LibraryIndexDocView::FindMatches(std::string_view text, size_t maxCount,
                                                                        uint32_t flags) const {
    ForgetIfCleared();
    LibraryMatchList found;
    index_.FindMatches(found, text, maxCount, flags);
    std::vector<const LibraryIndexRecord*> entries;
    for (const LibraryIndexNode* node : found.Items()) {
        if (entries.size() >= maxCount)
            break;
        if (!node->IsEntry() || (node->kind == LibraryEntryKind::PseudoPage && (flags & LibraryLookup::WithPages) == 0))
            continue;
        entries.push_back(RecordOf(*node));
    }
    return entries;
}

const LibraryIndexRecord* LibraryIndexDocView::ParentOf(const LibraryIndexRecord& entry) const {
    ForgetIfCleared();
    // Only the address of the entry is used here, so a record just dropped by the generation check
    // is not read and simply has no parent.
    const auto node = nodes_.find(&entry);
    if (node == nodes_.end() || !node->second->owner || !node->second->owner->IsEntry())
        return nullptr;
    return RecordOf(*node->second->owner);
}

void LibraryIndexDocView::ForgetIfCleared() const {
    if (generation_ == index_.Generation())
        return;
    // Both maps go together, as the keys of nodes_ are addresses of the records that records_
    // owns.
    records_.clear();
    nodes_.clear();
    generation_ = index_.Generation();
}

} // namespace qor
