// The two ways the build feeds the collector: library sources as the assembler saw them, and
// the linked listing of a program, whose leading columns (address, code) are skipped and whose
// undocumented functions may be documented automatically.
#include "tools/docs/CommentDoc.h"

#include "tools/docs/CommentDocParser.h"

namespace qor {

bool CommentDoc::ParseLines(const CommentParseRequest& request, std::vector<std::string>& messages) {
    return CommentDocParser(model_, request, messages).Run();
}

void CommentDoc::ParseLibrarySource(std::vector<std::string>& messages, const std::string& path,
                                    const std::vector<std::string>& lines, int mode, bool autoDocument) {
    CommentParseRequest request;
    request.file = path;
    request.lines = &lines;
    request.skipColumns = mode;
    request.listing = true;
    request.autoDocument = autoDocument;
    request.createGroups = true;
    ParseLines(request, messages);
    GroupByNamePrefixes(model_);
}

bool CommentDoc::ParseSourceFile(std::vector<std::string>& messages, const std::string& path,
                                 const std::vector<std::string>& lines) {
    CommentParseRequest request;
    request.file = path;
    request.lines = &lines;
    return ParseLines(request, messages);
}

void CommentDoc::AddHeaderFile(const std::string& relativePath) {
    model_.AddHeaderFile(relativePath);
}

bool CommentDoc::HasDocumentation() const {
    return model_.parsed && !model_.title.empty();
}

} // namespace qor
