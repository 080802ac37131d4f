// Switching between an assembler source of the project and its assembler listing (".lis" in
// the output folder) at the matching line, through the program symbol directory that the last
// assembly of the source left on its project entry.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

class DocumentsIf;
class ProjectFileList;

class ListingSwitch {
public:
    // outputFolder ends with a separator.
    ListingSwitch(const ProjectFileList& files, std::string outputFolder, const DocumentsIf& documents)
        : files_(files), outputFolder_(std::move(outputFolder)), documents_(documents) {}

    // The message last opened from the build or find list: its document and zero-based line.
    void SetLocated(std::string path, int32_t line) {
        locatedPath_ = std::move(path);
        locatedLine_ = line;
    }
    void ForgetLocated() { SetLocated({}, -1); }

    // The project file has a symbol directory holding at least one module.
    bool IsFileAssembled(const std::string& path) const;
    // The listing line of a line of an assembler source (".s") of the project, and the
    // listing's path; -1 when the source is none or its directory does not know the line. On
    // the line of the last opened message the assembler's message line (beginning with "!" or
    // ">!") behind the statement is taken when the statement's listing lines have one.
    int32_t FindListingLine(const std::string& path, int32_t line, std::string& listingPath) const;
    // The source file and line of a line of an assembler listing (".lis"); empty when the
    // listing belongs to no assembled project source.
    std::string FindSourceLine(const std::string& listingPath, int32_t listingLine, int32_t& sourceLine) const;

private:
    const ProjectFileList& files_;
    std::string outputFolder_;
    const DocumentsIf& documents_;
    std::string locatedPath_;
    int32_t locatedLine_ = -1;
};

} // namespace qor
