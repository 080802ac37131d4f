// The Kyv listing: the shared listing writer fed from the Kyv source lines, with the module
// of the directory that the lines of a Kyv file are registered in and the listing's name.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/object/ListingWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class AsmSourcefile;
class KyvDiagnostics;
struct Asm16Options;
struct KyvRunInputs;
struct KyvModuleSwitches;

// What the listing reads: the expanded lines with the run's $DEBUG level, the messages the
// reporter keeps for a line, the directory and environment of the build, and the
// compiler-output option.
struct KyvListingSources {
    AsmSourcefile& lines;
    const KyvModuleSwitches& switches;
    KyvDiagnostics& reporter;
    KyvRunInputs& inputs;
    const Asm16Options& options;
};

class KyvListing : public ListingWriter {
public:
    explicit KyvListing(KyvListingSources sources) : ListingWriter(KyvListingColumns), in_(sources) {}

    // Lists a statement line that pass 2 composed for the source line at `at` (at the code
    // address, -1 for none) and then the diagnostics of that line, which are cleared. A location
    // before the first line lists the text alone; one after the last line (the totals) lists the
    // skipped runs left before it.
    void ListLine(const KyvSourceLocation& at, std::string_view text, int32_t address);
    // Lists a statement line without words: its source text after two tabs, or after the
    // location and two tabs. Composed in a buffer kept from line to line.
    void ListText(const KyvSourceLocation& at, std::string_view text);
    void ListTextAt(const KyvSourceLocation& at, int32_t location, std::string_view text);
    // The end of an open area at the location: the location and a dashed word.
    void ListAreaEnd(const KyvSourceLocation& at, int32_t location);
    // The buffer the lines of a statement's words (WordListing) are composed in, the same one.
    std::string& LineBuffer() { return text_; }
    // Opens a module of the program symbol directory for the listed lines of a file, at its
    // first line `at` (the runs before it listed first).
    void OpenModule(const KyvSourceLocation& at, const std::string& fileName);
    // The name of the listing that diagnostics refer to in compiler-output mode.
    std::string Name(std::string_view fileName) const;
    void Clear() override;

private:
    // Lists the runs of passive lines kept apart from the expanded lines (SkippedLineRuns) that
    // come before the line at the index, as pass 2 would list each such line.
    void ListSkippedBefore(int32_t lineIndex, int32_t debugLevel);
    // Opens the module where the listing stands.
    void OpenModuleHere(const std::string& fileName);

    KyvListingSources in_;
    std::string text_;
    // The runs of skipped lines listed so far.
    size_t skippedListed_ = 0;
    std::string skippedText_;
};

} // namespace qor
