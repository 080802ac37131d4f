// One read of a folder answers for every plain file in it; entries whose type the listing does
// not give are left to a look of their own.
#include "platform/FolderListings.h"

#include "common/TextHelpers.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace qor {

// Answers look-ups from a per-folder cache that Read fills on the first question about a folder.
// Both queries go through Read and believe a listing only when its read flag is set. A folder that
// could not be opened keeps its unread entry, so it is not tried again while this object lives.
const FolderListings::Listing& FolderListings::Read(const std::string& folder) {
    auto [slot, added] = folders_.try_emplace(folder);
    Listing& listing = slot->second;
    if (!added)
        return listing;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), &::closedir);
    struct stat st {};
    if (!dir || ::fstat(::dirfd(dir.get()), &st) != 0)
        return listing;
    listing.device = static_cast<uint64_t>(st.st_dev);
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_type == DT_REG)
            listing.plainFiles.emplace(entry->d_name, static_cast<uint64_t>(entry->d_ino));
        // Links, folders and entries of unknown type count here too, so a name is reported lacking
        // only when no entry of any kind matches.
        listing.upperCaseNames.insert(AsciiUpperCopy(entry->d_name));
    }
    listing.read = true;
    return listing;
}

bool FolderListings::FindPlainFile(const std::string& folder, const std::string& name, PlainFile& file) {
    const Listing& listing = Read(folder);
    if (!listing.read)
        return false;
    const auto found = listing.plainFiles.find(name);
    if (found == listing.plainFiles.end())
        return false;
    file.device = listing.device;
    file.inode = found->second;
    return true;
}

bool FolderListings::LacksNameInAnyCase(const std::string& folder, const std::string& name) {
    const Listing& listing = Read(folder);
    // An unreadable folder gives false, because nothing is known about its names.
    return listing.read && !listing.upperCaseNames.contains(AsciiUpperCopy(name));
}

} // namespace qor
