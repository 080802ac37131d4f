// The project's file list: kinds, file identity, insertion and reordering.
#include "project/ProjectFileList.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <utility>

namespace qor {

namespace {

struct KindByExtension {
    const char* extension;
    int kind;
};

constexpr KindByExtension Kinds[] = {
    {"C", FileKind::C},         {"H", FileKind::Header},      {"SRC", FileKind::AsmProgram}, {"S", FileKind::KyvSource},
    {"INC", FileKind::Include}, {"WYX", FileKind::WyxSource}, {"O", FileKind::Object},       {"A", FileKind::Library},
    {"LST", FileKind::Listing}, {"DBG", FileKind::DebugFile}, {"BDL", FileKind::BoardFile},
};

// A path asked for, with what it resolves to on disk and the file it names worked out once: a
// search of a long list then looks at each entry's file once.
struct WantedFile {
    explicit WantedFile(std::string_view path) : text(path), resolved(ResolveExistingPath(path)) {
        FileStatus status;
        identified = !resolved.empty() && GetFileStatus(resolved, status);
        device = status.device;
        inode = status.inode;
    }
    std::string_view text;
    std::string resolved;
    bool identified = false;
    uint64_t device = 0;
    uint64_t inode = 0;
};

bool IsSameProjectFile(const WantedFile& wanted, const std::string& entryPath) {
    if (wanted.text == entryPath)
        return true;
    if (!wanted.resolved.empty()) {
        // Both existing: the same file however spelt. An entry that resolves to a link
        // pointing nowhere is no file to compare.
        FileStatus status;
        if (GetStoredPathStatus(entryPath, status))
            return wanted.identified && status.device == wanted.device && status.inode == wanted.inode;
        if (!ResolveExistingPath(entryPath).empty())
            return false;
    }
    return StrEqualNoCase(PathToFileSystem(wanted.text), PathToFileSystem(entryPath));
}

std::unique_ptr<ProjectFileEntry> CopyWithoutSymbols(const ProjectFileEntry& entry) {
    auto copy = std::make_unique<ProjectFileEntry>();
    copy->kind = entry.kind;
    copy->ignored = entry.ignored;
    copy->folder = entry.folder;
    copy->path = entry.path;
    return copy;
}

} // namespace

bool IsSameProjectPath(std::string_view a, std::string_view b) {
    return IsSameProjectFile(WantedFile(a), std::string(b));
}

int FileKindOf(std::string_view path) {
    std::string extension = PathExtension(path);
    for (const KindByExtension& k : Kinds)
        if (StrEqualNoCase(extension, k.extension))
            return k.kind;
    return FileKind::Other;
}

std::string ProjectFileEntry::GetFileName() const {
    return PathFileName(path);
}

ProjectFileList::ProjectFileList(const ProjectFileList& other) {
    entries_.reserve(other.entries_.size());
    for (const auto& entry : other.entries_)
        entries_.push_back(CopyWithoutSymbols(*entry));
}

ProjectFileList& ProjectFileList::operator=(const ProjectFileList& other) {
    if (this != &other) {
        ProjectFileList copy(other);
        entries_ = std::move(copy.entries_);
    }
    return *this;
}

size_t ProjectFileList::Insert(const std::string& path, bool ignored, int folder) {
    if (Find(path) != End())
        return End();
    auto entry = std::make_unique<ProjectFileEntry>();
    entry->kind = FileKindOf(path);
    entry->ignored = ignored;
    entry->folder = folder;
    entry->path = path;
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}

size_t ProjectFileList::Find(std::string_view path) const {
    const WantedFile wanted(path);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (IsSameProjectFile(wanted, entries_[i]->path))
            return i;
    return End();
}

size_t ProjectFileList::FindEntry(const ProjectFileEntry* entry) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].get() == entry)
            return i;
    return End();
}

void ProjectFileList::RemoveAt(size_t index) {
    if (index < entries_.size())
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool ProjectFileList::MoveTo(const ProjectFileEntry* entry, size_t index) {
    size_t from = FindEntry(entry);
    if (from == End() || index >= entries_.size())
        return false;
    std::swap(entries_[from], entries_[index]);
    return true;
}

void ProjectFileList::SetIgnored(std::string_view path, bool ignored) {
    size_t index = Find(path);
    if (index != End())
        entries_[index]->ignored = ignored;
}

void ProjectFileList::Clear() {
    while (!entries_.empty())
        entries_.pop_back();
}

} // namespace qor
