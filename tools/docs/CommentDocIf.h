// A collection of documentation comments, as the build uses it: library builds hand it every
// library source they assemble and then write the library index (".lix"), the Doxygen main
// page and the header comment from what it collected; the linked listing of a program build is
// parsed into it for the project's own index. The documentation tools implement it; the build
// only calls it, so that building runs without them.
#pragma once
#include <string>
#include <vector>

namespace qor {

class CommentDocIf {
public:
    virtual ~CommentDocIf() = default;

    // Parses a listing or source; its messages are appended to `messages`.
    virtual void ParseLibrarySource(std::vector<std::string>& messages, const std::string& path,
                                    const std::vector<std::string>& lines, int mode, bool autoDocument) = 0;
    // Parses one assembler source; false with its messages appended to `messages`.
    virtual bool ParseSourceFile(std::vector<std::string>& messages, const std::string& path,
                                 const std::vector<std::string>& lines) = 0;
    // Adds a header's name (relative to the project folder) once.
    virtual void AddHeaderFile(const std::string& relativePath) = 0;
    // Whether anything was collected, asked before the files are written.
    virtual bool HasDocumentation() const = 0;
    // Each writes one file and answers whether it could.
    virtual bool WriteLibraryIndex(const std::string& path) = 0;
    virtual bool WriteDoxygenMainPage(const std::string& path) = 0;
    virtual bool WriteHeaderComment(const std::string& path) = 0;
};

} // namespace qor
