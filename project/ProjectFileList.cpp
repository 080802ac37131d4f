// The project's file list: kinds, file identity, insertion and reordering.
#include "project/ProjectFileList.h"

#include "platform/FolderListings.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <map>
#include <unordered_map>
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

} // namespace

// A path asked for, with what it resolves to on disk and the file it names worked out once: a
// search of a long list then looks at each entry's file once. With folder listings at hand, a
// plain file named as written is known from its folder's listing without a look of its own.
// Outside the file's unnamed namespace, as ProjectFileList::Wanted derives from it.
struct WantedFile {
    explicit WantedFile(std::string_view path, FolderListings* listings = nullptr) : text(path) {
        std::string direct = DirectFileSystemPath(path);
        FolderListings::PlainFile plain;
        if (listings && !direct.empty() &&
            listings->FindPlainFile(PathDirectory(direct), PathFileName(direct), plain)) {
            resolved = std::move(direct);
            identified = true;
            device = plain.device;
            inode = plain.inode;
            return;
        }
        // A path that names a file as written needs one look; only one that does not is searched
        // for through names that differ in case.
        FileStatus status;
        if (!direct.empty() && GetFileStatus(direct, status)) {
            resolved = std::move(direct);
            identified = true;
        } else {
            resolved = ResolveExistingPath(path);
            identified = !resolved.empty() && GetFileStatus(resolved, status);
        }
        device = status.device;
        inode = status.inode;
    }
    std::string_view text;
    std::string resolved;
    bool identified = false;
    uint64_t device = 0;
    uint64_t inode = 0;
};

namespace {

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

// The text two paths of files that do not exist are compared by.
std::string FoldedPath(std::string_view path) {
    return AsciiUpperCopy(PathToFileSystem(path));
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

struct ProjectFileList::Wanted : WantedFile {
    using WantedFile::WantedFile;
};

// What IsSameProjectFile would answer for every entry, by hashed look-ups: each entry's file is
// looked at once, when the entry joins the index. Each map keeps the first entry of its key, as
// the search in list order finds it first.
struct ProjectFileList::Index {
    std::unordered_map<std::string, size_t> exact;         // the stored text
    std::unordered_map<std::string, size_t> folded;        // folded text, every entry
    std::unordered_map<std::string, size_t> foldedMissing; // folded text, entries naming no file
    std::map<std::pair<uint64_t, uint64_t>, size_t> files; // device and inode of existing files

    void Add(const WantedFile& entry, size_t index) {
        exact.try_emplace(std::string(entry.text), index);
        std::string key = FoldedPath(entry.text);
        if (entry.resolved.empty())
            foldedMissing.try_emplace(key, index);
        folded.try_emplace(std::move(key), index);
        if (entry.identified)
            files.try_emplace(std::make_pair(entry.device, entry.inode), index);
    }

    size_t Find(const WantedFile& wanted, size_t none) const {
        size_t found = none;
        const auto take = [&found](const auto& map, const auto& key) {
            if (const auto it = map.find(key); it != map.end())
                found = std::min(found, it->second);
        };
        take(exact, std::string(wanted.text));
        if (wanted.resolved.empty()) {
            take(folded, FoldedPath(wanted.text));
            return found;
        }
        // An existing file matches the entries of that file, and entries of no file by their
        // text; an entry that resolves to a link pointing nowhere matches only its own text.
        take(foldedMissing, FoldedPath(wanted.text));
        if (wanted.identified)
            take(files, std::make_pair(wanted.device, wanted.inode));
        return found;
    }
};

ProjectFileList::ProjectFileList() = default;
ProjectFileList::~ProjectFileList() = default;
ProjectFileList::ProjectFileList(ProjectFileList&&) noexcept = default;
ProjectFileList& ProjectFileList::operator=(ProjectFileList&&) noexcept = default;

ProjectFileList::Batch::Batch(ProjectFileList& list) : list_(list) {
    list_.batching_ = true;
    list_.listings_ = std::make_unique<FolderListings>();
}

ProjectFileList::Batch::~Batch() {
    list_.batching_ = false;
    list_.index_.reset();
    list_.listings_.reset();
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
    const Wanted wanted(path, listings_.get());
    if (FindWanted(wanted) != End())
        return End();
    if (index_)
        index_->Add(wanted, entries_.size());
    auto entry = std::make_unique<ProjectFileEntry>();
    entry->kind = FileKindOf(path);
    entry->ignored = ignored;
    entry->folder = folder;
    entry->path = path;
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}

size_t ProjectFileList::Find(std::string_view path) const {
    return FindWanted(Wanted(path, listings_.get()));
}

size_t ProjectFileList::FindWanted(const Wanted& wanted) const {
    if (batching_) {
        if (!index_) {
            index_ = std::make_unique<Index>();
            for (size_t i = 0; i < entries_.size(); ++i)
                index_->Add(WantedFile(entries_[i]->path, listings_.get()), i);
        }
        return index_->Find(wanted, End());
    }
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
    if (index < entries_.size()) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
        index_.reset(); // positions moved
    }
}

bool ProjectFileList::MoveTo(const ProjectFileEntry* entry, size_t index) {
    if (index >= entries_.size())
        return false;
    // A reorder walks the list in order, so the entry is mostly at the place asked for or
    // behind it: looking there first keeps a whole reorder linear.
    size_t from = End();
    for (size_t i = index; i < entries_.size() && from == End(); ++i)
        if (entries_[i].get() == entry)
            from = i;
    for (size_t i = 0; i < index && from == End(); ++i)
        if (entries_[i].get() == entry)
            from = i;
    if (from == End())
        return false;
    if (from != index) {
        std::swap(entries_[from], entries_[index]);
        index_.reset(); // positions moved
    }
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
    index_.reset();
}

} // namespace qor
