// The editor's library index as the documentation pages read it: the entries a widening lookup
// finds, as records of their texts, and the owner of each as its parent. The pages search with
// the same flag bits as the index (1 match case, 2 functions only, 8 exact entry, 0x20 any
// position, 0x200 pseudo pages); pseudo pages are left out unless asked for, and prefix nodes
// never come back.
//
// Records are made when first asked for and kept while the index is not cleared: a clear (a
// reload) drops them before the next search, since a new entry may take an old one's place in
// memory. A record is therefore good until the index changes.
#pragma once
#include "tools/docs/DocPageGenerator.h"
#include "tools/docs/LibraryIndex.h"

#include <memory>
#include <unordered_map>

namespace qor {

class LibraryIndexDocView : public DocIndexIf {
public:
    explicit LibraryIndexDocView(const LibraryIndex& index) : index_(index) {}

    std::vector<const LibraryIndexRecord*> FindMatches(std::string_view text, size_t maxCount,
                                                       uint32_t flags) const override;
    const LibraryIndexRecord* ParentOf(const LibraryIndexRecord& entry) const override;

private:
    const LibraryIndexRecord* RecordOf(const LibraryIndexNode& node) const;
    void ForgetIfCleared() const;

    const LibraryIndex& index_;
    mutable std::unordered_map<const LibraryIndexNode*, std::unique_ptr<LibraryIndexRecord>> records_;
    mutable std::unordered_map<const LibraryIndexRecord*, const LibraryIndexNode*> nodes_;
    mutable unsigned generation_ = 0;
};

} // namespace qor
