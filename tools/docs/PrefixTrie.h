// Finds the name prefixes that many documented functions share, so that an undocumented library
// can be shown in groups such as "dsp_fir" instead of one long "Default" list. One node per
// character (blank to DEL); each node counts the names stored at or below it.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class PrefixTrie {
public:
    // Stores the name under its characters after leading "_"s, up to the first character outside
    // blank..DEL; false when a name is stored there already.
    bool Add(std::string_view name);
    // Appends the prefixes, walking the trie in character order; true when any was found.
    bool FindCommonPrefixes(std::vector<std::string>& out) const;

private:
    struct Node {
        std::array<std::unique_ptr<Node>, 96> children;
        Node* parent = nullptr;
        char character = 0;
        size_t count = 0;
        bool holdsName = false;
    };

    bool CollectPrefixes(std::vector<std::string>& out, const Node& node, int depth) const;
    // The characters from the root down to the node, without trailing "_"s.
    static std::string NodeText(const Node& node);

    std::unique_ptr<Node> root_;
};

} // namespace qor
