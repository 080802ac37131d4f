#include "shell/documents/DocumentClassification.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

namespace qor {

DocumentClassification ClassifyDocument(const std::string& path, const std::string& outputImageBaseName,
                                        const std::string& assemblerProjectName) {
    DocumentClassification kind;
    const std::string extension = PathExtension(path);
    if (StrEqualNoCase(extension, "lst")) {
        const std::string base = PathBaseName(path);
        if (!outputImageBaseName.empty() && StrEqualNoCase(base, outputImageBaseName))
            kind.applicationListing = true;
        else if (!assemblerProjectName.empty() && StrEqualNoCase(base, assemblerProjectName))
            kind.assemblerProjectListing = true;
    } else if (StrEqualNoCase(extension, "c")) {
        kind.cSource = true;
    } else if (StrEqualNoCase(extension, "s")) {
        kind.assemblerSource = true;
    }
    return kind;
}

} // namespace qor
