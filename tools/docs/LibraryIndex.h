// The editor's one in-memory index of library names, filled from the library index files of the
// libraries a project uses. Completion lists, call tips and the keyword set of library names
// look names up while the user types, so the names form a prefix tree over the printable
// characters 32 to 127 (one step down a short list of children per typed character), and every
// text is interned once in a name pool: return types, owners and argument lists repeat across
// thousands of entries. The nodes and member lists live in the same pool, so that loading an
// index allocates a few blocks rather than one piece per node, and a node holds no more than it
// needs (a table of every possible child made each node ten times larger than its entry).
//
// A lookup widens step by step: a short text first gives the distinct continuations of the
// text as prefix nodes ("mem_", "memc", "mems"), and each further step follows them down until
// the list is long enough or holds entries only.
#pragma once
#include "common/NamePool.h"
#include "common/Paths.h"
#include "tools/docs/LibraryIndexFormat.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qor {

// Lookup flags of FindMatches, Format and ListAll.
struct LibraryLookup {
    enum : uint32_t {
        MatchCase = 0x1,     // letters must match in case
        FunctionsOnly = 0x2, // only entries with an assembler-argument text count
        WithArguments = 0x4, // Format: "name(asm arguments)"; entries without them are left out
        ExactEntry = 0x8,    // only an entry exactly at the end of the text, nothing below it
        ShowPrefixes = 0x10, // Format: prefix nodes as "prefix..."
        AnyPosition = 0x20,  // the text may start at any depth
        KindFunction = 0x40,
        WithPages = 0x200, // the search enters names beginning with ";"; kind-7 entries pass
        KindValue = 0x400,
        KindStruct = 0x800,
        KindEnum = 0x1000,
    };
};

// A node of the prefix tree; a node with a name is an entry, one without is an inner prefix.
struct LibraryIndexNode {
    static constexpr int FirstCharacter = 32;
    static constexpr int ChildSlots = 96; // characters 32 to 127

    LibraryIndexNode* parent = nullptr;
    // The children in ascending order of their characters, linked from the first.
    LibraryIndexNode* firstChild = nullptr;
    LibraryIndexNode* nextSibling = nullptr;
    // The entry named by this entry's owner name, when it was in the index before this one.
    LibraryIndexNode* owner = nullptr;
    // The owner's members follow one another from the owner's own link.
    LibraryIndexNode* nextMember = nullptr;
    LibraryIndexNode* lastMember = nullptr; // the owner's last appended member: appending walks on from there
    char character = 0;
    int childCount = 0;
    // Texts, zero-terminated, null for none: in a loaded index file's bytes, which the index
    // keeps (the file stores each distinct text once already), or interned.
    const char* name = nullptr;
    const char* detail = nullptr;
    const char* cArgs = nullptr;
    const char* asmArgs = nullptr;
    const char* extra = nullptr;
    std::span<const char* const> members; // at most MaxMembers
    LibraryEntryKind kind = LibraryEntryKind::Function;

    bool IsEntry() const { return name != nullptr; }
    LibraryIndexNode* Child(unsigned char c) const {
        LibraryIndexNode* child = firstChild;
        while (child && static_cast<unsigned char>(child->character) < c)
            child = child->nextSibling;
        return child && static_cast<unsigned char>(child->character) == c ? child : nullptr;
    }
    // The characters from the root down to this node.
    std::string Prefix() const;
};

// Nodes found by a lookup, each once, in the order found.
class LibraryMatchList {
public:
    // False when the node is there already.
    bool Add(const LibraryIndexNode* node);
    // For a node the caller knows is not in the list yet.
    void Append(const LibraryIndexNode* node) {
        items_.push_back(node);
        if (!present_.empty())
            present_.insert(node);
    }
    void TakeFrom(LibraryMatchList& other);
    void Clear();
    bool Differs(const LibraryMatchList& other) const { return items_ != other.items_; }
    bool HasEntry() const;
    size_t Count() const { return items_.size(); }
    const LibraryIndexNode* operator[](size_t index) const { return items_[index]; }
    const std::vector<const LibraryIndexNode*>& Items() const { return items_; }

    // Entries as their names (with WithArguments "name(asm arguments)", or nothing without
    // them), prefix nodes as "prefix..." with ShowPrefixes (else nothing); the separator stands
    // between the items written.
    void Format(std::string& result, uint32_t flags, std::string_view separator) const;
    void FormatNames(std::string& result, std::string_view separator) const {
        Format(result, LibraryLookup::ShowPrefixes, separator);
    }

private:
    // A short list (a completion list) is searched for a node; a long one (every entry) keeps
    // a set of its nodes from this length on.
    static constexpr size_t SetFrom = 64;

    std::vector<const LibraryIndexNode*> items_;
    std::unordered_set<const LibraryIndexNode*> present_;
};

class LibraryIndex {
public:
    static constexpr size_t MaxMembers = 32;
    // A name's path in the tree ends here, which bounds the depth of every walk; the
    // documentation comments that the index files come from cut their lines shorter.
    static constexpr size_t MaxNameLength = 2047;

    LibraryIndex() = default;
    LibraryIndex(const LibraryIndex&) = delete;
    LibraryIndex& operator=(const LibraryIndex&) = delete;

    void Clear();
    // Counts the clears, so that a holder of entries can tell that they are gone.
    unsigned Generation() const { return generation_; }
    size_t EntryCount() const { return entryCount_; }
    size_t NodeCount() const { return nodeCount_; }
    const LibraryIndexNode* Root() const { return root_; }

    // Adds the entries of one index file. False when the file cannot be read or is refused;
    // then `error` names the file and the index keeps what it had.
    bool LoadIndexFile(const std::string& path, std::string& error);
    // The same for the bytes of an index file; `path` only names it in the error.
    bool LoadIndexData(std::string_view data, const std::string& path, std::string& error);
    // The index of a library: its name with the extension "lix", searched in the folders in
    // order. False when there is none or it is refused (then `error` says why).
    bool LoadLibraryIndex(const std::vector<std::string>& folders, const std::string& libraryName,
                          const PathContext& context, std::string& error);
    // The standard libraries "libSys.a" and "libCKyv.a" first, then the project's libraries;
    // the first entry of a name wins. Missing indexes are skipped; each refused file adds a
    // message.
    void LoadAll(const std::vector<std::string>& folders, const std::vector<std::string>& libraries,
                 const PathContext& context, std::vector<std::string>& messages);
    // Empties the index and loads it again: LoadAll, then the project's own index when the
    // path is not empty and the file exists.
    void Reload(const std::vector<std::string>& folders, const std::vector<std::string>& libraries,
                const std::string& projectIndexFile, const PathContext& context, std::vector<std::string>& messages);

    // False when an entry of that name exists already (the first one stays) or the name is
    // empty. At most MaxMembers members are kept.
    bool AddEntry(std::string_view ownerName, LibraryEntryKind kind, const std::vector<std::string>& members,
                  std::string_view name, std::string_view detail, std::string_view cArgs, std::string_view asmArgs,
                  std::string_view extra);

    // The widening search of completion lists; at most about `maximum` results (0: no limit).
    void FindMatches(LibraryMatchList& result, std::string_view text, size_t maximum, uint32_t flags) const;
    // Every entry that passes the flags, separated by blanks.
    void ListAll(std::string& result, uint32_t flags) const;

private:
    LibraryIndexNode* NewNode(LibraryIndexNode* parent, char character);
    const char* Intern(std::string_view text);
    LibraryIndexNode* FindNode(std::string_view name) const;
    // AddEntry with the owner's node found already (null for none). With textsKept, every text
    // is a zero-terminated view into a file the index keeps and is used where it is.
    bool AddEntryBelow(bool textsKept, LibraryIndexNode* owner, LibraryEntryKind kind,
                       std::span<const std::string_view> members, std::string_view name, std::string_view detail,
                       std::string_view cArgs, std::string_view asmArgs, std::string_view extra);

    LibraryIndexNode* root_ = nullptr;
    size_t nodeCount_ = 0;
    size_t entryCount_ = 0;
    unsigned generation_ = 0;
    bool LoadKeptData(std::string data, const std::string& path, std::string& error);

    NamePool texts_;
    std::vector<std::string> files_; // the bytes of the index files loaded, which texts point into
};

} // namespace qor
