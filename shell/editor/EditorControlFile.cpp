/*
 * Converts between a file's bytes and the editor's UTF-8 text with LF ends. Reading goes from raw
 * bytes to an encoding, decoded text, line-end detection and finally LF only; the detected format
 * is what a later save needs.
 */
#include "shell/editor/EditorControlFile.h"
#include "common/SequentialFiles.h"

namespace qor {

EditorLineEnds DetectLineEnds(std::string_view bytes) {
    if (bytes.find('\n') == std::string_view::npos || bytes.find("\r\n") != std::string_view::npos)
        return EditorLineEnds::CrLf;
    return EditorLineEnds::Lf;
}

std::string EditorTextToFile(std::string_view text, EditorLineEnds ends) {
    return ends == EditorLineEnds::Lf ? std::string(text) : LfToCrLf(text);
}

EditorFileRead ReadEditorFile(const std::string& path, std::string& utf8, EditorFileFormat* format) {
    std::string raw, error;
    const EditorFileRead read = ReadFileUpTo(path, EditorFileMaxBytes, raw, error);
    // Returning here leaves both the caller's text and format untouched.
    if (read == EditorFileRead::NotOpened)
        return read;
    EditorEncoding encoding = DetectEditorEncoding(raw);
    std::string decoded;
    if (!DecodeEditorFile(raw, encoding, decoded)) {
        // If the detected encoding does not decode, the bytes are read as eight-bit text, and that
        // encoding is the one recorded for saving.
        encoding = EditorEncoding::EightBit;
        DecodeEditorFile(raw, encoding, decoded);
    }
    // Line ends are characters of the decoded text: in UTF-16 a CR LF pair is four bytes.
    if (format) {
        format->ends = DetectLineEnds(decoded);
        format->encoding = encoding;
    }
    utf8 = CrLfToLf(decoded);
    return read;
}

bool WriteEditorFile(const std::string& path, std::string_view text, EditorLineEnds ends) {
    return ReplaceFileContents(path, EditorTextToFile(text, ends));
}

} // namespace qor
