// What a source document is, decided from its file name alone when it opens: an assembler
// source (".s"), a C source (".c"), or one of the two listings the IDE knows, the listing of the
// project's application or that of the loaded stand-alone assembler project. Extensions and base
// names compare without regard to case.
#pragma once
#include <string>

namespace qor {

struct DocumentClassification {
    bool assemblerSource = false;
    bool cSource = false;
    bool assemblerProjectListing = false;
    bool applicationListing = false;

    bool IsListing() const { return assemblerProjectListing || applicationListing; }
};

// `outputImageBaseName` is empty while no project is open, `assemblerProjectName` while no
// stand-alone program is loaded; an empty name matches nothing.
DocumentClassification ClassifyDocument(const std::string& path, const std::string& outputImageBaseName,
                                        const std::string& assemblerProjectName);

} // namespace qor
