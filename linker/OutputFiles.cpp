// The one writer path of the link. An input is known by its device and inode, as the reader
// records it, so another spelling of an input's name is caught too.
#include "linker/OutputFiles.h"

#include "linker/FileNames.h"
#include "linker/LinkLog.h"

#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace qor::kyvbind {

namespace {

bool IsObjectOrLibraryName(std::string_view path) {
    const std::string extension = PathExtension(path);
    return StrEqualNoCase(extension, "o") || StrEqualNoCase(extension, "a");
}

bool IsLinkInput(LinkContext& ctx, const std::string& fileSystemPath) {
    const std::optional<std::string> identity = FileIdentity(fileSystemPath);
    return identity && ctx.names.Find(NameKind::File, *identity) != nullptr;
}

// Why `path` must not be written (or removed); none when it may.
const char* Refusal(LinkContext& ctx, const std::string& path) {
    if (IsObjectOrLibraryName(path))
        return "it would overwrite an object or library";
    if (IsLinkInput(ctx, PathToFileSystem(path)))
        return "it would overwrite an input of this link";
    return nullptr;
}

bool WriteChecked(LinkContext& ctx, const std::string& path, std::string_view data, const char* what) {
    if (const char* why = Refusal(ctx, path)) {
        LinkError(ctx, "Can't create %s%s: %s\n", what, path.c_str(), why);
        return false;
    }
    if (!ReplaceFileContents(PathToFileSystem(path), data)) {
        LinkError(ctx, "Can't create %s%s\n", what, path.c_str());
        return false;
    }
    return true;
}

void RemoveImage(LinkContext& ctx, const std::string& path) {
    if (Refusal(ctx, path) != nullptr)
        return;
    // Only a file: a folder or a link of that name is not an image this link could have made.
    const std::filesystem::path onDisk = PathToFileSystem(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(onDisk, ec)))
        return;
    if (std::filesystem::remove(onDisk, ec))
        LinkProgress(ctx, "Removed %s: the link failed\n", path.c_str());
    else
        LinkError(ctx, "Can't remove %s, which is not the result of this link\n", path.c_str());
}

} // namespace

void AddImageFile(LinkContext& ctx, const std::string& path, std::string data, const char* what) {
    ctx.pendingImages.push_back({path, std::move(data), what});
}

bool WriteListingFile(LinkContext& ctx, const std::string& path, std::string_view data) {
    return WriteChecked(ctx, path, data, "");
}

void FinishImageFiles(LinkContext& ctx, const std::vector<std::string>& asked) {
    std::vector<std::string> written;
    if (!ctx.failed) {
        for (const PendingFile& file : ctx.pendingImages)
            if (WriteChecked(ctx, file.path, file.data, file.what))
                written.push_back(file.path);
    }
    ctx.pendingImages.clear();
    if (!ctx.failed)
        return;
    std::vector<std::string> names = asked;
    names.insert(names.end(), written.begin(), written.end());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names)
        RemoveImage(ctx, name);
}

} // namespace qor::kyvbind
