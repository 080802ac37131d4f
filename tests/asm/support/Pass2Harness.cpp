#include "support/Pass2Harness.h"

#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "common/ChipClasses.h"

namespace qor::test {

Pass2Asm::Pass2Asm(BuildEnvironment& environment, ProgramSymbolDirectory& directory, const TargetProfile& target,
                   uint32_t optionWord, SequentialReadCache& readCache)
    : assembler_(std::make_unique<CAsm16>(environment, directory, target, optionWord, readCache)) {}

Pass2Asm::~Pass2Asm() = default;

Asm16Options& Pass2Asm::Options() {
    return assembler_->options;
}

void Pass2Asm::Prepare(bool relocatable) {
    assembler_->BeginRun(relocatable);
}

void Pass2Asm::Define(const std::string& name, int32_t value, uint32_t flags) {
    assembler_->SymbolTable().Records().Define(name, value, flags, 0);
}

void Pass2Asm::DefineExternal(const std::string& name) {
    assembler_->SymbolTable().Records().Define(name, 0, SymbolFlag::External, 0);
    assembler_->ObjectWriter().Externals().Add(name);
}

int32_t& Pass2Asm::Pc() {
    return assembler_->Segments().LocationCounter();
}

int32_t Pass2Asm::AddArea(const char* name) {
    return assembler_->Segments().Areas().Add(name, false, false);
}

void Pass2Asm::Run(std::initializer_list<std::string> texts) {
    AsmSourcefile& lines = assembler_->ExpandedLines();
    for (std::string text : texts) {
        const bool longForm = !text.empty() && text[0] == '~';
        if (longForm)
            text.erase(0, 1);
        AsmSourceLine& line = lines.AddLine(text);
        line.SetFile("/src/t.asm", static_cast<int32_t>(lines.Count()));
        line.longForm = longForm;
    }
    for (; next_ < static_cast<int32_t>(lines.Count()); ++next_) {
        assembler_->Run().lineIndex = next_;
        assembler_->Steps().Pass2Line(next_);
    }
}

std::vector<std::string> Pass2Asm::Messages() const {
    std::vector<std::string> out;
    for (const std::string_view line : assembler_->Reporter().Lines())
        out.emplace_back(line.substr(line.find("): ") + 3));
    return out;
}

int Pass2Asm::ErrorCount() const {
    return assembler_->Reporter().ErrorCount();
}

bool Pass2Asm::Lookup(const std::string& name, uint32_t* value) const {
    return assembler_->SymbolTable().Lookup(KyvSourceLocation{}, name, value);
}

std::vector<std::string> Pass2Asm::ListingLines() const {
    const PackedLines& lines = assembler_->ListingWriter().Lines();
    return {lines.begin(), lines.end()};
}

std::vector<std::string> Pass2Asm::ObjectLines() const {
    const PackedLines& text = assembler_->ObjectWriter().Text();
    return {text.begin(), text.end()};
}

std::vector<uint32_t> Pass2Asm::Words(size_t start, size_t count) const {
    std::vector<uint32_t> words;
    for (size_t cell = start; cell < start + count; ++cell)
        words.push_back(assembler_->Image().Word(cell));
    return words;
}

Pass2Environment::Pass2Environment(const char* chip) {
    env.target.cpu = FindChipClass(chip);
    env.outputFolder = "/work/out/";
}

Pass2Bench::Pass2Bench(const char* chip, bool relocatable)
    : bench(chip), a(bench.env, bench.directory, bench.env.target, bench.env.optionWord, bench.cache) {
    a.Options().sourceFolder = "/src/";
    a.Options().sourceFileName = relocatable ? "t.s" : "t.asm";
    a.Prepare(relocatable);
}

} // namespace qor::test
