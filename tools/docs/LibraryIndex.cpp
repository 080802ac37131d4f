// The prefix tree of the library index: adding entries and the lookups over it.
#include "tools/docs/LibraryIndex.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace qor {
namespace {

constexpr uint32_t KindBits =
    LibraryLookup::KindFunction | LibraryLookup::KindValue | LibraryLookup::KindStruct | LibraryLookup::KindEnum;

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

unsigned char OtherCase(unsigned char c) {
    return static_cast<unsigned char>(c ^ 0x20);
}

// A kind bit keeps only kind-7 entries out: every other entry passes whatever kind it has.
// Callers that want one kind check what they get back.
bool PassesKindFilter(const LibraryIndexNode& node, uint32_t flags) {
    return (flags & KindBits) == 0 || (flags & LibraryLookup::WithPages) != 0 ||
           node.kind != LibraryEntryKind::PseudoPage;
}

bool CountsAsEntry(const LibraryIndexNode& node, uint32_t flags) {
    return node.IsEntry() && ((flags & LibraryLookup::FunctionsOnly) == 0 || node.asmArgs != nullptr);
}

bool SubtreeHasFunction(const LibraryIndexNode& node) {
    if (node.IsEntry() && node.asmArgs)
        return true;
    for (const LibraryIndexNode* child = node.firstChild; child; child = child->nextSibling)
        if (SubtreeHasFunction(*child))
            return true;
    return false;
}

void CollectPrefix(const LibraryIndexNode& node, std::string_view text, uint32_t flags, LibraryMatchList& result) {
    if (text.empty()) {
        if ((flags & LibraryLookup::ExactEntry) == 0 || node.IsEntry())
            result.Add(&node);
        return;
    }
    const auto c = static_cast<unsigned char>(text[0]);
    const uint32_t inner = flags & ~static_cast<uint32_t>(LibraryLookup::AnyPosition);
    if (const LibraryIndexNode* child = node.Child(c))
        CollectPrefix(*child, text.substr(1), inner, result);
    if ((flags & LibraryLookup::MatchCase) == 0 && IsAsciiLetter(c))
        if (const LibraryIndexNode* child = node.Child(OtherCase(c)))
            CollectPrefix(*child, text.substr(1), inner, result);
    if (flags & LibraryLookup::AnyPosition) {
        for (const LibraryIndexNode* child = node.firstChild; child; child = child->nextSibling)
            if (child->character != ';' || (flags & LibraryLookup::WithPages))
                CollectPrefix(*child, text, flags, result);
    }
}

// The entries of the subtree, in the tree's order, until the list holds `maximum` (0: no
// limit). unique: no node of the subtree can be in the list yet, so none is looked for there.
void CollectEntries(const LibraryIndexNode& node, size_t maximum, uint32_t flags, bool unique,
                    LibraryMatchList& result) {
    if (CountsAsEntry(node, flags) && PassesKindFilter(node, flags)) {
        if (unique)
            result.Append(&node);
        else
            result.Add(&node);
    }
    if (flags & LibraryLookup::ExactEntry)
        return;
    for (const LibraryIndexNode* child = node.firstChild; child; child = child->nextSibling)
        if (maximum == 0 || result.Count() < maximum)
            CollectEntries(*child, maximum, flags, unique, result);
}

} // namespace

void LibraryIndex::Clear() {
    root_ = nullptr;
    nodeCount_ = 0;
    entryCount_ = 0;
    ++generation_;
    texts_.Reset();
    files_.clear();
}

LibraryIndexNode* LibraryIndex::NewNode(LibraryIndexNode* parent, char character) {
    void* memory = texts_.Alloc(sizeof(LibraryIndexNode));
    if (!memory)
        throw std::bad_alloc();
    auto* node = new (memory) LibraryIndexNode;
    node->parent = parent;
    node->character = character;
    ++nodeCount_;
    return node;
}

const char* LibraryIndex::Intern(std::string_view text) {
    if (text.empty())
        return nullptr;
    const char* stored = texts_.Intern(text, true);
    if (!stored)
        throw std::bad_alloc();
    return stored;
}

LibraryIndexNode* LibraryIndex::FindNode(std::string_view name) const {
    LibraryIndexNode* node = root_;
    for (size_t i = 0; node && i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < LibraryIndexNode::FirstCharacter ||
            c >= LibraryIndexNode::FirstCharacter + LibraryIndexNode::ChildSlots)
            return nullptr;
        node = node->Child(c);
    }
    return node;
}

bool LibraryIndex::AddEntry(std::string_view ownerName, LibraryEntryKind kind, const std::vector<std::string>& members,
                            std::string_view name, std::string_view detail, std::string_view cArgs,
                            std::string_view asmArgs, std::string_view extra) {
    const std::vector<std::string_view> memberViews(members.begin(), members.end());
    return AddEntryBelow(false, ownerName.empty() ? nullptr : FindNode(ownerName), kind, memberViews, name, detail,
                         cArgs, asmArgs, extra);
}

bool LibraryIndex::AddEntryBelow(bool textsKept, LibraryIndexNode* owner, LibraryEntryKind kind,
                                 std::span<const std::string_view> members, std::string_view name,
                                 std::string_view detail, std::string_view cArgs, std::string_view asmArgs,
                                 std::string_view extra) {
    // The name's path ends at its first character outside 32 to 127.
    size_t length = 0;
    while (length < name.size() && length < MaxNameLength &&
           static_cast<unsigned char>(name[length]) >= LibraryIndexNode::FirstCharacter &&
           static_cast<unsigned char>(name[length]) < LibraryIndexNode::FirstCharacter + LibraryIndexNode::ChildSlots)
        ++length;
    // A name cut short is no longer the text the file holds.
    const bool nameKept = textsKept && length == name.size();
    name = name.substr(0, length);
    if (name.empty())
        return false;
    if (!root_)
        root_ = NewNode(nullptr, 0);

    LibraryIndexNode* node = root_;
    for (const char ch : name) {
        LibraryIndexNode** link = &node->firstChild;
        while (*link && static_cast<unsigned char>((*link)->character) < static_cast<unsigned char>(ch))
            link = &(*link)->nextSibling;
        if (!*link || (*link)->character != ch) {
            LibraryIndexNode* child = NewNode(node, ch);
            child->nextSibling = *link;
            *link = child;
            ++node->childCount;
        }
        node = *link;
    }
    if (node->IsEntry())
        return false;
    const auto store = [&](std::string_view text) { return !textsKept || text.empty() ? Intern(text) : text.data(); };
    node->name = nameKept ? name.data() : Intern(name);
    node->detail = store(detail);
    node->cArgs = store(cArgs);
    node->asmArgs = store(asmArgs);
    node->extra = store(extra);
    if (!members.empty()) {
        const size_t kept = std::min(members.size(), MaxMembers);
        void* memory = texts_.Alloc(kept * sizeof(const char*));
        if (!memory)
            throw std::bad_alloc();
        auto* texts = static_cast<const char**>(memory);
        for (size_t i = 0; i < kept; ++i)
            texts[i] = store(members[i]);
        node->members = std::span<const char* const>(texts, kept);
    }
    node->kind = kind;
    node->owner = owner;
    // A node that heads a chain of its own (an inner node named as owner before it became an
    // entry) joins no other chain: the two could close into a ring that no walk would leave.
    if (owner && owner != node && !node->nextMember) {
        // Chains of different owners may run into one another; the end is the end of the walk.
        LibraryIndexNode* last = owner->lastMember ? owner->lastMember : owner;
        while (last->nextMember)
            last = last->nextMember;
        last->nextMember = node;
        owner->lastMember = node;
    }
    ++entryCount_;
    return true;
}

void LibraryIndex::FindMatches(LibraryMatchList& result, std::string_view text, size_t maximum, uint32_t flags) const {
    result.Clear();
    if (!root_)
        return;
    // The rounds' lists keep their storage from one look-up to the next (a completion list
    // looks up at every key press): a look-up allocates nothing once a few have run.
    thread_local LibraryMatchList current, next;
    current.Clear();
    CollectPrefix(*root_, text, flags, current);
    // The nodes of a list head subtrees that share no node while every node was reached by one
    // path of the text's length and then only by steps to children: then nothing found below
    // one can be found again below another, and the rounds add without looking for repeats. A
    // round that collects entries lists an entry with entries below it.
    bool disjoint = (flags & LibraryLookup::AnyPosition) == 0;
    // Every round that grows goes at least one level deeper, so the depth of the tree bounds
    // the rounds.
    for (size_t round = 0; round <= MaxNameLength + 1; ++round) {
        next.Clear();
        bool grew = false;
        bool collected = false;
        for (const LibraryIndexNode* node : current.Items()) {
            bool stepped = false;
            while (!node->IsEntry() && node->childCount == 1) {
                node = node->firstChild;
                stepped = true;
            }
            if (node->IsEntry()) {
                CollectEntries(*node, maximum, flags, disjoint, next);
                collected = true;
                grew = grew || stepped;
            } else if (node->childCount > 1) {
                if ((flags & LibraryLookup::FunctionsOnly) && !SubtreeHasFunction(*node))
                    continue;
                for (const LibraryIndexNode* child = node->firstChild; child; child = child->nextSibling) {
                    if (disjoint)
                        next.Append(child);
                    else
                        next.Add(child);
                }
                grew = true;
            }
        }
        disjoint = disjoint && !collected;
        current.TakeFrom(next);
        if (!grew || (maximum != 0 && current.Count() >= maximum))
            break;
    }
    result.TakeFrom(current);
}

void LibraryIndex::ListAll(std::string& result, uint32_t flags) const {
    if (!root_)
        return;
    LibraryMatchList all;
    CollectEntries(*root_, 0, flags & ~static_cast<uint32_t>(LibraryLookup::ExactEntry), true, all);
    all.Format(result, flags | LibraryLookup::ShowPrefixes, " ");
}

} // namespace qor
