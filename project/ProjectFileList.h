// The files of a project in project order. The build walks the list, the project file stores
// it and the project tree shows it and decides its order.
//
// Two paths name one entry when they resolve to one file on disk, however they are spelt; two
// files on disk whose names differ only in case are two entries; paths that name no existing
// file compare ignoring case (and separator), as they did on the file system projects were
// first written for.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class FolderListings;

// File kinds by extension; a project file's kind decides what the build does with it.
namespace FileKind {
inline constexpr int C = 1;
inline constexpr int Header = 2;
inline constexpr int AsmProgram = 16;  // .src
inline constexpr int KyvSource = 32;   // .s
inline constexpr int Include = 64;     // .inc
inline constexpr int WyxSource = 128;  // .wyx
inline constexpr int Object = 256;     // .o
inline constexpr int Library = 512;    // .a
inline constexpr int Listing = 1024;   // .lst
inline constexpr int DebugFile = 2048; // .dbg
inline constexpr int BoardFile = 4096; // .bdl
inline constexpr int Other = 0x8000;
// Kinds the build compiles, assembles or links.
inline constexpr int Built = C | KyvSource | Object | Library;
} // namespace FileKind

// The kind of a file from the extension of its name, compared ignoring case.
int FileKindOf(std::string_view path);

// Whether two stored paths name one project file: the same file on disk when both exist,
// otherwise the same text ignoring case and separator.
bool IsSameProjectPath(std::string_view a, std::string_view b);

// What the build keeps for one file once it has assembled it (its program symbol directory).
// The build owns the concrete type; the entry only holds it for as long as the entry lives.
class FileSymbols {
public:
    virtual ~FileSymbols() = default;
};

struct ProjectFileEntry {
    int kind = FileKind::Other;
    bool ignored = false;                 // the build leaves the file out
    int folder = 0;                       // project-tree folder number, 0 = root
    std::string path;                     // full path as the project stores it
    std::unique_ptr<FileSymbols> symbols; // none until the build assembles the file

    // The last component of the path.
    std::string GetFileName() const;
};

class ProjectFileList {
public:
    ProjectFileList();
    ~ProjectFileList();
    // Copies hold path, kind, flag and folder of every entry; never the build's symbols.
    ProjectFileList(const ProjectFileList& other);
    ProjectFileList& operator=(const ProjectFileList& other);
    ProjectFileList(ProjectFileList&&) noexcept;
    ProjectFileList& operator=(ProjectFileList&&) noexcept;

    // While a batch lives, Insert and Find look at each entry's file once for the whole batch
    // instead of once per call: a project load inserts thousands of files, and a look at every
    // entry for each of them grew with the square of the list. Each folder is read once for the
    // batch, and a plain file named as written is known from that read alone. What the batch
    // saw of an entry's file stands until the batch ends, so it lasts one operation (a load); a
    // file made or deleted later is seen by the next.
    class Batch {
    public:
        explicit Batch(ProjectFileList& list);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ProjectFileList& list_;
    };

    size_t Size() const { return entries_.size(); }
    // The position that Insert and the finders give for "none".
    size_t End() const { return entries_.size(); }
    ProjectFileEntry& operator[](size_t index) { return *entries_[index]; }
    const ProjectFileEntry& operator[](size_t index) const { return *entries_[index]; }

    // Appends a new entry and returns its position, or End() and changes nothing when the list
    // holds the file already.
    size_t Insert(const std::string& path, bool ignored, int folder);
    size_t Find(std::string_view path) const;
    size_t FindEntry(const ProjectFileEntry* entry) const;
    // Deletes the entry and closes the gap; an index outside the list does nothing.
    void RemoveAt(size_t index);
    // Exchanges the entry with the one at index; false (nothing changes) when the entry is not in
    // the list or the index is outside it.
    bool MoveTo(const ProjectFileEntry* entry, size_t index);
    // Sets the ignored flag of the entry of that file, if there is one.
    void SetIgnored(std::string_view path, bool ignored);
    void Clear();

private:
    struct Index;
    struct Wanted;
    size_t FindWanted(const Wanted& wanted) const;

    std::vector<std::unique_ptr<ProjectFileEntry>> entries_; // entries keep their address
    bool batching_ = false;
    mutable std::unique_ptr<Index> index_;     // built at the first look-up of a batch
    std::unique_ptr<FolderListings> listings_; // while a batch lives
};

} // namespace qor
