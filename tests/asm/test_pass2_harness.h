// A Kyv assembler whose pass 2 runs on lines the test gives, with the symbols pass 1 would have
// defined set by the test: pass 2 and the instruction encoder are checked on their own. Only
// the start of the run (BeginRun: its reset, the predefined symbols and `$`) is the frame's own;
// the lines go to its steps and the counter and areas are those of Segments().
#pragma once
#include "support/ScriptedAsm16.h"

#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/passes/KyvPass2.h"

#include <string>
#include <vector>

namespace qor::test {

class Pass2Asm {
public:
    Pass2Asm(BuildEnvironment& environment, ProgramSymbolDirectory& directory, const TargetProfile& target,
             uint32_t optionWord, SequentialReadCache& readCache)
        : assembler(environment, directory, target, optionWord, readCache) {}

    CAsm16 assembler;

    void Prepare(bool relocatable) { assembler.BeginRun(relocatable); }
    void Define(const std::string& name, int32_t value, uint32_t flags) {
        assembler.SymbolTable().Records().Define(name, value, flags, 0);
    }
    void DefineExternal(const std::string& name) {
        assembler.SymbolTable().Records().Define(name, 0, SymbolFlag::External, 0);
        assembler.ObjectWriter().Externals().Add(name);
    }
    int32_t& Pc() { return assembler.Segments().LocationCounter(); }
    int32_t AddArea(const char* name) { return assembler.Segments().Areas().Add(name, false, false); }

    // Adds the lines and runs pass 2 over them; a line starting with '~' gets the long-form mark.
    void Run(std::initializer_list<std::string> texts) {
        for (std::string text : texts) {
            const bool longForm = !text.empty() && text[0] == '~';
            if (longForm)
                text.erase(0, 1);
            AsmSourceLine& line = assembler.ExpandedLines().AddLine(text);
            line.SetFile("/src/t.asm", static_cast<int32_t>(assembler.ExpandedLines().Count()));
            line.longForm = longForm;
        }
        for (; next_ < static_cast<int32_t>(assembler.ExpandedLines().Count()); ++next_) {
            assembler.Run().lineIndex = next_;
            assembler.Steps().Pass2Line(next_);
        }
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const std::string_view line : assembler.Reporter().Lines())
            out.emplace_back(line.substr(line.find("): ") + 3));
        return out;
    }
    std::vector<std::string> ListingLines() const {
        return {assembler.ListingWriter().Lines().begin(), assembler.ListingWriter().Lines().end()};
    }
    std::vector<std::string> ObjectLines() const {
        return {assembler.ObjectWriter().Text().begin(), assembler.ObjectWriter().Text().end()};
    }
    // The image words from start.
    std::vector<uint32_t> Words(size_t start, size_t count) const {
        std::vector<uint32_t> words;
        for (size_t cell = start; cell < start + count; ++cell)
            words.push_back(assembler.Image().Word(cell));
        return words;
    }

private:
    int32_t next_ = 0;
};

struct Pass2Bench {
    AsmBench bench;
    Pass2Asm a;
    explicit Pass2Bench(const char* chip = "QORC210", bool relocatable = false)
        : bench(chip), a(bench.env, bench.directory, bench.env.target, bench.env.optionWord, bench.cache) {
        a.assembler.options.sourceFolder = "/src/";
        a.assembler.options.sourceFileName = relocatable ? "t.s" : "t.asm";
        a.Prepare(relocatable);
    }
};

} // namespace qor::test
