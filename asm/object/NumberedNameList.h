// The external names of a module. Names are added first (all of them, before any is
// numbered); the object writer then numbers each on its first use, so the numbers follow the
// order of use and names never used stay unnumbered and never reach the object.
#pragma once
#include <cstdint>
#include <limits>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qor {

class NumberedNameList {
public:
    static constexpr int32_t Unnumbered = std::numeric_limits<int32_t>::max();

    struct Node {
        int32_t number = Unnumbered;
        std::string name;
    };

    NumberedNameList() = default;
    // The index and the boundary hold iterators into the chain.
    NumberedNameList(const NumberedNameList&) = delete;
    NumberedNameList& operator=(const NumberedNameList&) = delete;

    // A new unnumbered node in front of the other unnumbered ones; a name already present
    // is added again.
    void Add(std::string_view name);
    // The first node of the name (exact comparison); an unnumbered one gets the next number
    // and moves behind the numbered ones. Null when the name is not in the list.
    const Node* FindAndNumber(std::string_view name);
    void Clear();

    int32_t NumberedCount() const { return numbered_; }
    size_t TotalCount() const { return chain_.size(); }
    // The chain: numbered nodes in number order, then the unnumbered ones.
    const std::list<Node>& Chain() const { return chain_; }

private:
    using NodeIterator = std::list<Node>::iterator;

    std::list<Node> chain_;
    NodeIterator firstUnnumbered_ = chain_.end();
    int32_t numbered_ = 0;
    // Per name, the node FindAndNumber answers with: its numbered node once it has one, else its
    // latest unnumbered one. A name has at most one numbered node, as the numbered part of the
    // chain comes first. Keys view the name of a node of the chain (nodes never move in memory).
    std::unordered_map<std::string_view, NodeIterator> firstOfName_;
};

} // namespace qor
