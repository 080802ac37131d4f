// The File menu's recent-file list: up to ten paths, most recent first, kept in the profile
// section "Recent File List" as "File1" to "File10". The application records a path only while
// its recent-file flag is set (OpenDocumentFile sets it for a stand-alone assembler program), so
// the list holds only such programs.
#pragma once
#include "platform/CommandRouter.h"
#include "platform/MenuTable.h"
#include "platform/SettingsStore.h"

#include <string>
#include <vector>

namespace qor {

inline constexpr const char* RecentFileSection = "Recent File List";

class RecentFileList {
public:
    static constexpr size_t Capacity = 10;
    // Entry i is opened by command FirstCommand + i.
    static constexpr CommandId FirstCommand = 57616;

    void Read(const SettingsStore& store);
    void Write(SettingsStore& store) const;

    // Puts the path first; the same file named again (whatever its spelling) moves up.
    void Add(const std::string& path);
    void Remove(size_t index);
    const std::vector<std::string>& Entries() const { return entries_; }

    // The File popup with its "Recent File" item replaced by the numbered entries ("&1 path");
    // unchanged while the list is empty.
    std::vector<MenuItem> FilePopupWithEntries(const std::vector<MenuItem>& filePopup) const;

private:
    std::vector<std::string> entries_;
};

} // namespace qor
