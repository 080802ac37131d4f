#include "shell/EditorControlFile.h"
#include "common/SequentialFiles.h"

namespace qor {

EditorFileRead ReadEditorFile(const std::string& path, std::string& text) {
    std::string raw, error;
    const EditorFileRead read = ReadFileUpTo(path, EditorFileMaxBytes, raw, error);
    if (read != EditorFileRead::NotOpened)
        text = CrLfToLf(raw);
    return read;
}

bool WriteEditorFile(const std::string& path, std::string_view text) {
    return ReplaceFileContents(path, LfToCrLf(text));
}

} // namespace qor
