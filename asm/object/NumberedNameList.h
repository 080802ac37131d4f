// The external names of a module. Names are added first (all of them, before any is
// numbered); the object writer then numbers each on its first use, so the numbers follow the
// order of use and names never used stay unnumbered and never reach the object.
#pragma once
#include <cstdint>
#include <limits>
#include <list>
#include <string>
#include <string_view>

namespace qor {

class NumberedNameList {
public:
    static constexpr int32_t Unnumbered = std::numeric_limits<int32_t>::max();

    struct Node {
        int32_t number = Unnumbered;
        std::string name;
    };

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
    std::list<Node> chain_;
    int32_t numbered_ = 0;
};

} // namespace qor
