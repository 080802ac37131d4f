// Collecting and writing a text library.
#include "buildsys/TextLibraryWriter.h"

#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"

#include <filesystem>
#include <system_error>

namespace qor {

// Clears text and count, so one writer can serve several libraries in turn; version 0x0102 gives
// ".version 0102".
void TextLibraryWriter::Start(bool withVersion, uint16_t version) {
    text_.clear();
    modules_ = 0;
    if (withVersion)
        AppendLine(".version " + HexString4(version));
}

void TextLibraryWriter::AddModule(const std::vector<std::string>& objectLines) {
    AppendLine(".start");
    // Only a line that is exactly "--dummy--" is dropped; one with an extra blank stays.
    for (const std::string& line : objectLines)
        if (line != "--dummy--")
            AppendLine(line);
    AppendLine(".end");
    ++modules_;
}

bool TextLibraryWriter::WriteTo(const std::string& path) const {
    return ReplaceFileContents(PathToFileSystem(path), text_);
}

void TextLibraryWriter::AppendLine(const std::string& line) {
    text_ += line;
    // Lines must come without their own line end, or the library gets a doubled one.
    text_ += "\r\n";
}

// The error code overload keeps a failed removal from throwing.
void RemoveLibraryFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(PathToFileSystem(path), ignored);
}

} // namespace qor
