// Loading configuration texts and reporting their errors.
#include "shell/editor/SciConfigSource.h"

#include "common/BoundedFileRead.h"
#include "shell/editor/EditorControl.h"

#include <cstdio>

namespace qor {

namespace {

// Far above any configuration; guards against a wrong path to a huge file.
constexpr size_t MaxConfigurationBytes = 16u << 20;

} // namespace

// Common end of the three loaders. An empty input is refused before anything changes, so the
// earlier text stays readable. Stripping must come before Rewind, which hands the reader the
// finished text.
bool SciMemoryStream::Take(std::string bytes) {
    if (bytes.empty())
        return false;
    text_ = std::move(bytes);
    StripCR();
    Rewind();
    return true;
}

bool SciMemoryStream::LoadFromFile(const std::string& path) {
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, MaxConfigurationBytes, bytes, error))
        return false;
    return Take(std::move(bytes));
}

bool SciMemoryStream::LoadFromResource(std::string_view bytes) {
    // The bytes are copied because stripping edits the text in place.
    return Take(std::string(bytes));
}

bool SciMemoryStream::LoadFromEditor(IEditorControl& editor) {
    std::string bytes;
    if (!editor.GetTextString(bytes))
        return false;
    return Take(std::move(bytes));
}

void SciMemoryStream::StripCR() {
    size_t kept = 0;
    // Compacts in place: `kept` never passes i, so no unread character is overwritten. The resize
    // then drops the leftover tail along with the NUL and what follows it.
    for (size_t i = 0; i < text_.size() && text_[i] != '\0'; ++i)
        if (text_[i] != '\r')
            text_[kept++] = text_[i];
    text_.resize(kept);
}

void SciMemoryStream::Rewind() {
    SetText(text_, false, 1);
}

void TraceToStandardError(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

bool SciConfigSource::SaveToEditor(IEditorControl& editor) {
    if (Text().empty())
        return false;
    editor.SetText(Text());
    editor.SetSavePoint();
    // Emptied after the text is set, so that undo cannot bring back the previous document.
    editor.SendEditor(EditorMessage::EmptyUndoBuffer);
    editor.GotoPosition(0);
    return true;
}

bool SciConfigSource::Report(const char* severity, const std::string& text) {
    const int line = LineNumber();
    std::string message = std::to_string(static_cast<unsigned>(line)) + " " + severity + ": " + text;
    if (message.size() > 1023)
        message.resize(1023);
    if (editor_ && line > 0)
        editor_->AnnotationSetText(line - 1, message, EditorStyle::AnnotationError);
    else if (trace_)
        trace_(message);
    return true;
}

} // namespace qor
