// The documentation collector of one run: the library build and the project's post-link step
// hand it their sources and listings, then write the generated headers and the library index
// from what it collected.
#pragma once
#include "tools/docs/CommentDocIf.h"
#include "tools/docs/CommentDocModel.h"

#include <string>
#include <vector>

namespace qor {

struct CommentParseRequest;

class CommentDoc : public CommentDocIf {
public:
    void ParseLibrarySource(std::vector<std::string>& messages, const std::string& path,
                            const std::vector<std::string>& lines, int mode, bool autoDocument) override;
    bool ParseSourceFile(std::vector<std::string>& messages, const std::string& path,
                         const std::vector<std::string>& lines) override;
    void AddHeaderFile(const std::string& relativePath) override;
    bool HasDocumentation() const override;
    bool WriteLibraryIndex(const std::string& path) override;
    bool WriteDoxygenMainPage(const std::string& path) override;
    bool WriteHeaderComment(const std::string& path) override;

    // One pass as the request asks; true when `messages` is empty afterwards.
    bool ParseLines(const CommentParseRequest& request, std::vector<std::string>& messages);
    const DocModel& Model() const { return model_; }
    // The model as plain text, one record a line, for tests and `qordoc --dump`.
    std::string DumpModel() const;

private:
    DocModel model_;
};

// The library index file that WriteLibraryIndex writes to path (whose name gives the library's
// base name).
std::string BuildLibraryIndex(const DocModel& model, const std::string& path);

} // namespace qor
