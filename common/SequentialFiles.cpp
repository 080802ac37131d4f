// Reading whole files into one buffer, splitting them into lines, and replacing files whole.
#include "common/SequentialFiles.h"

#include "common/AsmSourcefile.h"
#include "common/BoundedFileRead.h"
#include "common/Paths.h"

#include <limits>

namespace qor {

LineScanner::LineScanner(std::string_view text)
    : pos_(text.data()), end_(text.data() + text.size()), nextLf_(end_), nextCr_(end_), loneCrsUntil_(pos_) {
    if (pos_ != end_) {
        nextLf_ = Find('\n');
        nextCr_ = Find('\r');
    }
}

const char* LineScanner::AfterCr(const char* at) {
    if (at < loneCrsUntil_)
        return at + 1;
    const char* after = at;
    while (after != end_ && *after == '\r')
        ++after;
    // CRs directly before an LF are one line end with it; any other CR ends a line alone.
    if (after != end_ && *after == '\n')
        return after + 1;
    loneCrsUntil_ = after;
    return at + 1;
}

bool ReplaceFileContents(const std::string& path, std::string_view data, FileReaders readers) {
    ReplacingFile file;
    return file.Open(path, readers) && file.Write(data) && file.Commit();
}

bool SequentialReadFile::Open(const std::string& path) {
    buffer_.clear();
    std::string error;
    // The name as written first; the search through names that differ in case only when
    // nothing opens under it.
    std::string found = DirectFileSystemPath(path);
    WholeFileRead read = WholeFileRead::NotOpened;
    if (!found.empty())
        read = ReadFileUpTo(found, std::numeric_limits<size_t>::max(), buffer_, error);
    if (read == WholeFileRead::NotOpened) {
        found = ResolveExistingPath(path);
        if (found.empty())
            return false;
        read = ReadFileUpTo(found, std::numeric_limits<size_t>::max(), buffer_, error);
    }
    return read == WholeFileRead::Complete;
}

bool SequentialReadFile::Read(std::vector<std::string>& lines) const {
    return ForEachLine(buffer_, [&lines](std::string_view line) { lines.emplace_back(line); });
}

bool SequentialReadFile::Read(AsmSourcefile& source) const {
    return source.AddLines(buffer_);
}

bool SequentialWriteFile::AppendLine(std::string_view text) {
    size_t need = buffer_.size() + text.size() + 3; // text, CR, LF, terminator
    if (need > capacity_) {
        size_t grown = capacity_ * 2;
        while (grown < need)
            grown = (grown ? grown : 1024) * 2;
        capacity_ = grown;
        buffer_.reserve(capacity_);
    }
    buffer_ += text;
    buffer_ += "\r\n";
    return true;
}

bool SequentialWriteFile::WriteToFile(const std::string& path) const {
    return ReplaceFileContents(path, buffer_);
}

const SequentialReadCache::CachedFile* SequentialReadCache::Get(const std::string& path) {
    if (path.empty())
        return nullptr;
    const std::string found = ResolveExistingPath(path);
    FileStatus status;
    if (found.empty() || !GetFileStatus(found, status))
        return nullptr;
    return GetFound(path, found, status);
}

const SequentialReadCache::CachedFile* SequentialReadCache::GetFound(const std::string& path, const std::string& found,
                                                                     const FileStatus& status) {
    const Identity identity{status.device, status.inode};
    if (const auto cached = byIdentity_.find(identity); cached != byIdentity_.end())
        return cached->second;
    auto file = std::make_unique<CachedFile>();
    if (!file->Open(found))
        return nullptr;
    file->name_ = path;
    files_.push_back(std::move(file));
    byIdentity_.emplace(identity, files_.back().get());
    return files_.back().get();
}

} // namespace qor
