// The name-prefix trie of automatic grouping.
#include "tools/docs/PrefixTrie.h"

#include <algorithm>

namespace qor {

// Stores names in a trie and reports the prefixes at which enough of them branch apart. Add keeps
// a count on every node along a name's path, and the search sums the children's counts to judge
// each node on the way down. All names should be added before the search, since it sees only what
// is stored by then.
bool PrefixTrie::Add(std::string_view name) {
    if (!root_)
        root_ = std::make_unique<Node>();
    size_t start = 0;
    while (start < name.size() && name[start] == '_')
        ++start;
    Node* node = root_.get();
    for (size_t i = start; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The range matches the 96 child slots, 32 being slot 0 and 127 slot 95.
        if (c < 32 || c > 127)
            break;
        std::unique_ptr<Node>& child = node->children[c - 32];
        if (!child) {
            child = std::make_unique<Node>();
            child->parent = node;
            child->character = static_cast<char>(c);
        }
        node = child.get();
    }
    if (node->holdsName)
        return false;
    node->holdsName = true;
    // Counted only once the name is known to be new, so that a repeated name does not raise the
    // counts up to the root.
    for (Node* n = node; n; n = n->parent)
        ++n->count;
    return true;
}

bool PrefixTrie::FindCommonPrefixes(std::vector<std::string>& out) const {
    return root_ && CollectPrefixes(out, *root_, 0);
}

bool PrefixTrie::CollectPrefixes(std::vector<std::string>& out, const Node& node, int depth) const {
    size_t childCount = 0;
    size_t namesBelow = 0;
    for (const std::unique_ptr<Node>& child : node.children)
        if (child) {
            ++childCount;
            namesBelow += child->count;
        }
    bool added = false;
    // A name that ends at this node is not in namesBelow. The names "fooa" to "fooe" make "foo" a
    // prefix: depth 3, five children, five names.
    if (depth >= 3 && childCount >= 2 && namesBelow >= 5) {
        out.push_back(NodeText(node));
        // The depth starts again at a found prefix, so a longer one below it must be at least
        // three characters further down.
        depth = 0;
        added = true;
    }
    for (const std::unique_ptr<Node>& child : node.children)
        if (child && CollectPrefixes(out, *child, depth + 1))
            added = true;
    return added;
}

std::string PrefixTrie::NodeText(const Node& node) {
    const Node* end = &node;
    // Drops the "_"s at the end, so a branch after "dsp_" is reported as "dsp".
    while (end->parent && end->character == '_')
        end = end->parent;
    std::string text;
    for (const Node* n = end; n->parent; n = n->parent)
        text.push_back(n->character);
    std::reverse(text.begin(), text.end());
    return text;
}

} // namespace qor
