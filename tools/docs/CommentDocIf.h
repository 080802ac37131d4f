// A collection of documentation comments, as the build uses it: library builds hand it every
// library source they assemble and then write the library index (".lix"), the Doxygen main
// page and the header comment from what it collected; the linked listing of a program build is
// parsed into it for the project's own index. CommentDoc implements it; tests of the build put
// a recording stand-in in its place.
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
    // Whether the generated headers are due: a parse completed and a document title was given.
    // The library index is written either way.
    virtual bool HasDocumentation() const = 0;
    // Each writes one file and answers whether it could.
    virtual bool WriteLibraryIndex(const std::string& path) = 0;
    virtual bool WriteDoxygenMainPage(const std::string& path) = 0;
    virtual bool WriteHeaderComment(const std::string& path) = 0;
};

} // namespace qor
