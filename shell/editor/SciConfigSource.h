// The texts the style configuration reader reads from: a file, a compiled-in resource or the
// text of an editor, held in memory without carriage returns and cut at the first NUL. Errors
// found while parsing are reported as "<line> Error: <message>": as an annotation under that
// line when the text came from (or was copied into) an editor, else to the trace sink.
#pragma once
#include "common/YyInOut.h"

#include <functional>
#include <string>
#include <string_view>

namespace qor {

class IEditorControl;

class SciMemoryStream : public YyInOutStreamIf {
public:
    // False when the file cannot be read whole or is empty.
    bool LoadFromFile(const std::string& path);
    // False for an empty resource.
    bool LoadFromResource(std::string_view bytes);
    // False when the editor holds no text.
    bool LoadFromEditor(IEditorControl& editor);

    // Removes every carriage return, up to the first NUL, which ends the text.
    void StripCR();
    // Reads from the start again, the first read being line 1.
    void Rewind();

    const std::string& Text() const { return text_; }

protected:
    bool Take(std::string bytes);

private:
    std::string text_;
};

using StyleTraceSink = std::function<void(const std::string& line)>;

// The debugger-output stand-in: standard error.
void TraceToStandardError(const std::string& line);

class SciConfigSource : public SciMemoryStream {
public:
    explicit SciConfigSource(IEditorControl* editor = nullptr, StyleTraceSink trace = TraceToStandardError)
        : editor_(editor), trace_(std::move(trace)) {}

    // Puts the text into the editor as a fresh, unmodified document with the caret at the
    // start; false for an empty text.
    bool SaveToEditor(IEditorControl& editor);

    bool Error(const std::string& text) override { return Report("Error", text); }
    bool Fatal(const std::string& text) override { return Report("Fatal", text); }

private:
    bool Report(const char* severity, const std::string& text);

    IEditorControl* editor_;
    StyleTraceSink trace_;
};

} // namespace qor
