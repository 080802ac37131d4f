// The text library (".a") a library build writes: an optional ".version" line with the library
// version word, then each module between ".start" and ".end" in the text object format the Kyv
// assembler produces. Lines end with CR LF. The file is written to a temporary file and renamed
// over the old one, so a failed or stopped build never leaves a half-written library.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class TextLibraryWriter {
public:
    // Starts an empty library; with a version the first line is ".version" and 4 hex digits.
    void Start(bool withVersion, uint16_t version);
    // Adds one module; its lines exactly as the assembler wrote them, "--dummy--" lines left out.
    void AddModule(const std::vector<std::string>& objectLines);
    size_t ModuleCount() const { return modules_; }
    // The library text as it will be written.
    const std::string& Text() const { return text_; }
    // Replaces the file at path with the library; false when it cannot be written (the old file
    // is then left as it was).
    bool WriteTo(const std::string& path) const;

private:
    void AppendLine(const std::string& line);

    std::string text_;
    size_t modules_ = 0;
};

// Deletes a library file that a failed build must not leave behind; a missing file is no error.
void RemoveLibraryFile(const std::string& path);

} // namespace qor
