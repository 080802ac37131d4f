/*
 * Feeds lines straight to an assembler's pass 2 step and copies out the messages, listing, object
 * text and image words. Prepare starts the run; symbols, areas and the counter are then set in the
 * very parts pass 2 reads. Run can be called again with more lines, since next_ remembers where
 * the last call stopped.
 */
#include "support/Pass2Harness.h"

#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "common/AsmSourcefile.h"
#include "common/ChipClasses.h"

namespace qor::test {

Pass2Asm::Pass2Asm(HeadlessBuildEnvironment& environment, ProgramSymbolDirectory& directory,
                   SequentialReadCache& readCache)
    : rig_(environment, directory, readCache, ""), parts_(rig_.Parts()) {}

Asm16Options& Pass2Asm::Options() {
    return parts_.data.options;
}

void Pass2Asm::Prepare(bool relocatable) {
    rig_.BeginRun(relocatable);
}

void Pass2Asm::Define(const std::string& name, int32_t value, uint32_t flags) {
    parts_.symbolTable->Records().Define(name, value, flags, 0);
}

// The name is entered twice: as a symbol of value 0 with the external flag, for lookups, and in
// the object writer's own list of externals.
void Pass2Asm::DefineExternal(const std::string& name) {
    parts_.symbolTable->Records().Define(name, 0, SymbolFlag::External, 0);
    parts_.objectWriter->Externals().Add(name);
}

int32_t& Pass2Asm::Pc() {
    return parts_.segments->LocationCounter();
}

int32_t Pass2Asm::AddArea(const char* name) {
    return parts_.segments->Areas().Add(name, false, false);
}

void Pass2Asm::Run(std::initializer_list<std::string> texts) {
    AsmSourcefile& lines = parts_.data.lines;
    // Taken by value so that the mark can be cut off: "~B x" is stored as "B x" with longForm set.
    for (std::string text : texts) {
        const bool longForm = !text.empty() && text[0] == '~';
        if (longForm)
            text.erase(0, 1);
        AsmSourceLine& line = lines.AddLine(text);
        // Count already includes the line just added, so the first line gets number 1, not 0.
        line.SetFile("/src/t.asm", static_cast<int32_t>(lines.Count()));
        line.longForm = longForm;
    }
    // All new lines are in place before the first is assembled. After a first call with three
    // lines next_ is 3, so a second call starts at index 3 and repeats nothing.
    for (; next_ < static_cast<int32_t>(lines.Count()); ++next_)
        parts_.steps->Pass2Line(next_);
}

std::vector<std::string> Pass2Asm::Messages() const {
    std::vector<std::string> out;
    // Cuts at the first "): ", so "!E /src/t.asm(2): text" becomes "text" and a later "): " within
    // the message survives.
    for (const std::string_view line : parts_.reporter->Lines())
        out.emplace_back(line.substr(line.find("): ") + 3));
    return out;
}

int Pass2Asm::ErrorCount() const {
    return parts_.reporter->ErrorCount();
}

bool Pass2Asm::Lookup(const std::string& name, uint32_t* value) const {
    return parts_.symbolTable->Lookup(KyvSourceLocation{}, name, value);
}

std::vector<std::string> Pass2Asm::ListingLines() const {
    const PackedLines& lines = parts_.listing->Lines();
    return {lines.begin(), lines.end()};
}

std::vector<std::string> Pass2Asm::ObjectLines() const {
    const PackedLines& text = parts_.objectWriter->Text();
    return {text.begin(), text.end()};
}

// The end is exclusive: start 16 and count 3 read cells 16, 17 and 18, and count 0 gives an empty
// list.
std::vector<uint32_t> Pass2Asm::Words(size_t start, size_t count) const {
    std::vector<uint32_t> words;
    for (size_t cell = start; cell < start + count; ++cell)
        words.push_back(parts_.image->Word(cell));
    return words;
}

Pass2Environment::Pass2Environment(const char* chip) {
    env.target.cpu = FindChipClass(chip);
    env.outputFolder = "/work/out/";
}

// bench is declared before a, so the chip class is set by the time the assembler is built on it.
// The source name matches the relocatable flag, and both folder and name are set before Prepare
// starts the run.
Pass2Bench::Pass2Bench(const char* chip, bool relocatable) : bench(chip), a(bench.env, bench.directory, bench.cache) {
    a.Options().sourceFolder = "/src/";
    a.Options().sourceFileName = relocatable ? "t.s" : "t.asm";
    a.Prepare(relocatable);
}

} // namespace qor::test
