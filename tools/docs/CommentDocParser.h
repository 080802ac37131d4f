// One pass over a source or a listing that adds its structured comments, its structure bodies
// and the functions its code lines declare to a documentation model. Problems become warning
// lines ("!W file(line): CommentDoc: text") and never stop the pass.
#pragma once
#include "tools/docs/CommentDocModel.h"
#include "tools/docs/CommentKeywords.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct CommentParseRequest {
    // Names the file in warnings and is the key that keeps a file from being parsed twice.
    std::string file;
    const std::vector<std::string>* lines = nullptr;
    // Leading tab-separated columns (a listing's address and code) in front of the source text.
    int skipColumns = 0;
    bool enabled = true;
    bool listing = false;
    // Every C function and undocumented assembler function becomes a documented function.
    bool autoDocument = false;
    // A "Group" line naming an unknown group makes it instead of warning.
    bool createGroups = false;
};

// The longest line and the longest value a parse looks at; the rest of a longer one is dropped
// with a warning.
inline constexpr size_t DocLineLimit = 2047;
inline constexpr size_t DocValueLimit = 1023;

class CommentDocParser {
public:
    CommentDocParser(DocModel& model, const CommentParseRequest& request, std::vector<std::string>& messages);
    // The whole pass; true when the message list is empty afterwards.
    bool Run();

private:
    void ParseLine(std::string_view text);
    bool IsModuleEnd(std::string_view text) const;
    // Reads and strips a listing marker (";" ESC items), which may move the warning position.
    void ReadListingMarker(std::string& text);
    void ParseCommentLine(std::string_view text);
    void ParseDocumentationText(std::string_view text);
    void RunKeyword(CommentKeyword keyword, std::string_view word, const std::string& value);
    void ParseStructureBody(std::string_view text);
    void CloseBlock();
    // The open function, opened when there is none.
    FunctionDoc& OpenFunction();
    // Attaches the open type and function to the current group, or to the first group.
    void AttachOpenDeclarations();
    void AppendToTarget(const std::string& text);
    void Warn(const std::string& text);
    // Keeps at most DocValueLimit bytes, warning once per line.
    std::string CutValue(std::string_view text);

    // Code lines: C functions of compiler output and LFUNC/XFUNC declarations.
    void ExamineCodeLine(std::string_view text);
    void AdvanceCFunctionMode(std::string_view text);
    void FindCPrototypes(std::string_view text);
    void RecordAsmFunction(std::string_view text);
    void MatchAsmFunctions();
    void AddAsmStubs();

    DocModel& model_;
    const CommentParseRequest& request_;
    std::vector<std::string>& messages_;

    std::string file_;
    int lineNumber_ = 0;
    bool lineWarned_ = false;
    SourceFileDoc* sourceFile_ = nullptr;
    GroupDoc* currentGroup_ = nullptr;
    GroupDoc* imageGroup_ = nullptr;
    // Where "DefGroup" puts new groups: the top level, or the subgroups of the group last named
    // by "Group".
    GroupDoc* insertParent_ = nullptr;
    DocLines* target_ = nullptr;
    std::unique_ptr<FunctionDoc> openFunction_;
    std::unique_ptr<TypeDoc> openType_;
    StructureEntry* openStructure_ = nullptr;
    bool blockEnded_ = true;

    // 0 off, 1 watching, 2 after "PUBLIC _name", 4 after the label, 5 after the frame set-up,
    // 6 looking for the prototype in comment lines.
    int cMode_ = 0;
    std::string pendingName_;
    std::vector<std::string> awaitingNames_;
};

// Moves the functions of the "Default" group into groups named after the name prefixes that
// many of them share.
void GroupByNamePrefixes(DocModel& model);

} // namespace qor
