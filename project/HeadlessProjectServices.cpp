// The project services of programs without windows.
#include "project/HeadlessProjectServices.h"

#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "platform/NoDocuments.h"

#include <algorithm>

namespace qor {

// Documents, windows and panes of a program that has none.
class HeadlessProjectServices::NoWindows : public NoDocuments, public ProjectWindowsIf, public ProjectPaneIf {
public:
    void BeginRestore() override {}
    void EndRestore() override {}
    void Restored(const std::string&, int32_t, int32_t) override {}
    std::vector<ProjectWindow> OpenWindows() const override { return {}; }

    void ShowProjectName(const std::string&) override {}
    void FillProjectTree() override {}
    void ClearBuildOutput() override {}
    void ShowInfoRootPage() override {}
    void ShowCurrentConfig(const std::string&) override {}
    void ShowTargetProfile(const std::string&) override {}
};

namespace {

// Stored paths may differ from the disk in case only, as on the file system projects were
// written for.
bool IsKind(const std::string& path, FileStatus::Kind kind) {
    // An empty result of the lookup counts as "not there", so a missing path answers false for
    // either kind and no status call is made.
    const std::string resolved = ResolveExistingPath(path);
    FileStatus status;
    return !resolved.empty() && GetFileStatus(resolved, status) && status.kind == kind;
}

} // namespace

bool DiskFolderProbe::IsFolder(const std::string& path) const {
    return IsKind(path, FileStatus::Kind::Folder);
}

bool DiskFolderProbe::IsFile(const std::string& path) const {
    return IsKind(path, FileStatus::Kind::File);
}

void KeptTags::SetTag(int tag, const std::string& path, int32_t line) {
    // There are two slots, so any other tag number is dropped without a message.
    if (tag == 0 || tag == 1)
        tags_[static_cast<size_t>(tag)] = TagPosition{path, line};
}

std::optional<TagPosition> KeptTags::Tag(int tag) const {
    // No value comes back for a tag out of range as well as for one not set since the last
    // ClearTags.
    if (tag != 0 && tag != 1)
        return std::nullopt;
    return tags_[static_cast<size_t>(tag)];
}

std::vector<KyvBreakpoint> KeptBreakpoints::Kyv() const {
    std::vector<KyvBreakpoint> sorted = kyv_;
    // Only the copy is sorted; the stored list keeps the order of the AddKyv calls, and the stable
    // sort keeps that order among equal addresses.
    std::stable_sort(sorted.begin(), sorted.end(), [](const KyvBreakpoint& a, const KyvBreakpoint& b) {
        // The comparison is unsigned, so 0x80000000 comes after 0x1000 instead of before it as a
        // negative number.
        return static_cast<uint32_t>(a.address) < static_cast<uint32_t>(b.address);
    });
    return sorted;
}

bool KeptBreakpoints::AddWyx(const WyxBreakpoint& breakpoint) {
    wyx_.push_back(breakpoint);
    return true;
}

bool IsTrapText(const std::string& text) {
    std::vector<std::string> fields;
    if (SplitAtChars(text, ",", fields) != 5)
        return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        // At most eight digits keeps a hexadecimal field within 32 bits.
        if (field.empty() || field.size() > 8)
            return false;
        // The first two fields take decimal digits only, so "1,0,4F00,FF,0" passes and
        // "A,0,4F00,FF,0" does not. Signs, blanks and a "0x" prefix fail too.
        for (char c : field)
            if (i < 2 ? !IsAsciiDigit(c) : HexDigitValue(c) < 0)
                return false;
    }
    return true;
}

bool KeptDebuggerState::SetTrap(int entry, const std::string& text) {
    // A refused text leaves the entry as it was. Since traps_ starts with well-formed texts and
    // takes only checked ones, TrapTexts can index the fields without testing their number.
    if (entry < 0 || entry > 2 || !IsTrapText(text))
        return false;
    traps_[static_cast<size_t>(entry)] = text;
    return true;
}

std::optional<std::array<std::string, 3>> KeptDebuggerState::TrapTexts() const {
    // One set entry is enough to return all three texts. "0,1,0,FF,0" counts as not set, because
    // its other fields are not looked at.
    for (const std::string& trap : traps_) {
        std::vector<std::string> fields;
        SplitAtChars(trap, ",", fields);
        // Enable (the first field) or address (the third) set.
        if (ParseNumber(fields[0], false) != 0 || ParseHex(fields[2]) != 0)
            return traps_;
    }
    return std::nullopt;
}

HeadlessProjectServices::HeadlessProjectServices(PromptIf& prompt, ImageCheckIf& imageCheck, BoardListIf* boards)
    : windows_(std::make_unique<NoWindows>()) {
    // The one NoWindows object fills three of the places. The prompt, the image check and a board
    // list passed in stay the caller's; without a board list the member that finds no boards is
    // used.
    services_ = std::make_unique<ProjectServices>(
        ProjectServices{prompt, files_, boards ? *boards : noBoards_, imageCheck, *windows_, *windows_, tags_,
                        breakpoints_, watches_, debugger_, *windows_, &histories_, nullptr});
}

// Defined here because NoWindows is complete only in this file, and the unique_ptr needs the
// complete type to delete it.
HeadlessProjectServices::~HeadlessProjectServices() = default;

} // namespace qor
