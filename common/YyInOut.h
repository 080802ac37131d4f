// The text source of the small scanners and parsers (debugger expressions, the editor's
// properties language): they read through YyInOutIf and report their errors to it, so that the
// caller decides where the text comes from and where the messages go. YyInOutStreamIf reads
// a text held in memory, one line per read, and counts the lines it hands out.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

class YyInOutIf {
public:
    virtual ~YyInOutIf() = default;
    // Puts up to maximum characters into buffer; 0 at the end of the input.
    virtual size_t Read(char* buffer, size_t maximum) = 0;
    virtual bool Error(const std::string& text) = 0;
    virtual bool Fatal(const std::string& text) = 0;
};

class YyInOutStreamIf : public YyInOutIf {
public:
    // Delivers at most one line per call (its line feed included), so that while a line is
    // scanned LineNumber() is that line's number.
    size_t Read(char* buffer, size_t maximum) override;

    int LineNumber() const { return lineNumber_; }

protected:
    // The text must outlive the reads; line numbers start at firstLine.
    void SetText(std::string_view text, bool upperCase, int firstLine);

private:
    const char* position_ = nullptr;
    const char* end_ = nullptr;
    bool upperCase_ = false;
    int lineNumber_ = 0;
    int pendingLineEnds_ = 0;
};

} // namespace qor
