// The entries of folders, each folder read once: a project load asks about thousands of files,
// mostly in a few folders, and one read of a folder tells of every plain file in it what a look
// at each would (that it is there, and which file it is) at a fraction of the cost.
// What a listing says stands until the listings are dropped; the owner keeps them for one
// operation only.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace qor {

class FolderListings {
public:
    // A plain file (no link, no folder) found by its exact name: the same numbers a look at the
    // file gives for its identity.
    struct PlainFile {
        uint64_t device = 0;
        uint64_t inode = 0;
    };

    // True when the folder ("/"-terminated file-system path, or empty for the working folder)
    // could be read and holds a plain file of exactly that name. False says nothing more: the
    // name may be missing, a link, a folder, or the folder unreadable.
    bool FindPlainFile(const std::string& folder, const std::string& name, PlainFile& file);
    // True when the folder could be read and none of its entries has the name in any case of
    // its ASCII letters: a look-up that also takes a name written in another case finds nothing
    // there either.
    bool LacksNameInAnyCase(const std::string& folder, const std::string& name);

private:
    struct Listing {
        bool read = false;
        uint64_t device = 0;
        std::unordered_map<std::string, uint64_t> plainFiles; // name to inode
        std::unordered_set<std::string> upperCaseNames;       // of every entry
    };
    const Listing& Read(const std::string& folder);

    std::unordered_map<std::string, Listing> folders_;
};

} // namespace qor
