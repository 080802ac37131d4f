// Chip variants of one Kyv assembler source. A source may hold one block of variants:
//
//     $VARIANT QORC220, BOARD==2      ; code for this chip when the condition holds
//     $VARIANT QOR_GENERIC             ; the default: used when no other variant applies
//     $ENDVARIANT
//
// ('#' may stand for '$'; the keywords ignore case.) A program build decides every variant now,
// with the build's symbols, and turns the block into the assembler's $IF/$ELSIF/$ELSE/$ENDIF
// (FixSrc). A library build assembles the source once per variant for the variant's own chip and
// writes every module with its condition into one text library, where the linker picks the
// variant for its target (BuildLibrary). One CVariant serves one such call.
#pragma once
#include "buildsys/BuildDefines.h"
#include "buildsys/BuildExpression.h"
#include "buildsys/TextLibraryWriter.h"
#include "common/SequentialFiles.h"
#include "common/TargetProfile.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class BuildHost;
class BuildLog;
class CommentDocIf;

// What a library build needs beyond the build host.
struct LibraryBuildHooks {
    // Makes the documentation collector in place of the documentation tools' own one.
    std::function<std::unique_ptr<CommentDocIf>()> makeCommentDoc;
    // Called after the library's documentation files were written: the IDE reloads its library
    // index and shows the documentation root page.
    std::function<void()> documentationWritten;
};

// The directives of variant blocks, and "$NOLIB", which keeps a source out of a library.
enum class VariantDirective { None, Variant, EndVariant, NoLib };

// Which directive the line is; `asWritten` receives the line with a leading '#' written as '$'
// (only lines that begin with '$' or '#' are directives).
VariantDirective ClassifyVariantLine(std::string_view line, std::string& asWritten);

// The profile a variant's chip stands for: the chip with its family's defaults, code in internal
// RAM where the family allows it ("QORC220 INTRAM(16k)").
TargetProfile ChipTargetProfile(const CpuClass& chip);

class CVariant {
public:
    // The parts of a "$VARIANT" line.
    struct VariantLine {
        std::string chip;
        std::string condition = "<default>";
    };

    // userDefinitions: the configuration's user definitions as the build collected them.
    CVariant(BuildHost& host, BuildLog* messageTarget, std::vector<std::string> userDefinitions);
    virtual ~CVariant();
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;

    // Program builds: rewrites the variant block of the lines in place and selects the chip of the
    // first true variant. False when the source must not be assembled (the reasons are reported).
    bool FixSrc(const std::string& fileName, std::vector<std::string>& lines, BuildLog* messageTarget);
    // The chip of the variant FixSrc chose; null when the source had no true or default variant.
    const CpuClass* SelectedChip() const { return selectedChip_; }
    // Whether FixSrc met any "$VARIANT" line.
    bool HadVariants() const { return hadVariants_; }

    // Library builds: every assembler source of the project that is not excluded into the
    // configuration's library file. With a sourcePath only that source is assembled for its
    // variants and its messages shown: the library file and its documentation stay as they are.
    bool BuildLibrary(BuildLog* messageTarget, const std::string& sourcePath, const LibraryBuildHooks& hooks = {});

    // The libraries the link takes, in place of the host's list; always true.
    bool CollectLinkLibraries();

    // "!E file(line) VARIANT: message" for the given line, the current one when -1, or
    // "!E VARIANT: message" when there is none. Nothing without a message target.
    void ReportError(const std::string& message, int line = -1);
    // As ReportError, with "!W".
    void ReportWarning(const std::string& message, int line = -1);

    static VariantLine ParseVariantLine(std::string_view line);
    // Whether the condition can be true on the chip, with symbols of that chip alone; reports a
    // condition that is always false. An unknown chip (and the generic one) gives false silently.
    bool CheckVariantExpression(const std::string& chip, const std::string& condition);
    // Evaluates with the given table, or the build's symbols; errors go to ReportError.
    bool EvaluateBuildExpression(std::string_view text, int32_t& value, const BuildDefines* table = nullptr);

private:
    enum class VariantKind { First, Later, Default };
    struct RecordedVariant {
        size_t line;
        VariantKind kind;
        std::string condition; // without blanks, "<default>" for the default
        const CpuClass* chip;
    };
    struct BlockState {
        bool open = false;
        bool endSeen = false;
        bool defaultSeen = false;
        bool trueFound = false;
        int variantsInBlock = 0;
    };

    void Report(const char* kind, const std::string& message, int line);
    void ProcessVariantLine(size_t index, bool first, BlockState& block, bool& result);
    bool BuildLibrarySource(const std::string& path);
    bool AssembleVariant(const std::string& path, const std::vector<std::string>& lines, const CpuClass& chip,
                         const std::string& condition);
    std::vector<std::string> VariantSymbols(const CpuClass& chip) const;
    void BuildOutput(const std::string& line);

    BuildHost& host_;
    BuildLog* messageTarget_;
    std::vector<std::string> userDefinitions_;
    const CpuClass* selectedChip_ = nullptr;
    bool hadVariants_ = false;
    std::string fileName_;
    std::vector<std::string>* lines_ = nullptr;
    int currentLine_ = -1;

    // Library builds only.
    TextLibraryWriter library_;
    std::unique_ptr<CommentDocIf> commentDoc_;
    SequentialReadCache readCache_;
};

} // namespace qor
