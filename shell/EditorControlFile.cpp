/*
 * Converts between a file's line ends and the editor's LF, with the detected style handed back for
 * the later write.
 */
#include "shell/EditorControlFile.h"
#include "common/SequentialFiles.h"

namespace qor {

EditorLineEnds DetectLineEnds(std::string_view bytes) {
    // A text without any LF counts as CR LF, and one CR LF pair decides for a mixed file.
    if (bytes.find('\n') == std::string_view::npos || bytes.find("\r\n") != std::string_view::npos)
        return EditorLineEnds::CrLf;
    return EditorLineEnds::Lf;
}

std::string EditorTextToFile(std::string_view text, EditorLineEnds ends) {
    return ends == EditorLineEnds::Lf ? std::string(text) : LfToCrLf(text);
}

EditorFileRead ReadEditorFile(const std::string& path, std::string& text, EditorLineEnds* ends) {
    std::string raw, error;
    const EditorFileRead read = ReadFileUpTo(path, EditorFileMaxBytes, raw, error);
    if (read != EditorFileRead::NotOpened) {
        text = CrLfToLf(raw);
        // Detection needs the raw bytes, since the converted text has lost its pairs.
        if (ends)
            *ends = DetectLineEnds(raw);
    }
    return read;
}

bool WriteEditorFile(const std::string& path, std::string_view text, EditorLineEnds ends) {
    return ReplaceFileContents(path, EditorTextToFile(text, ends));
}

} // namespace qor
