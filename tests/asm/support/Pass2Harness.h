// A Kyv assembler whose pass 2 runs on lines the test gives, with the symbols pass 1 would have
// defined set by the test: pass 2 and the instruction encoder are checked on their own. Only
// the start of the run (its reset, the predefined symbols and `$`) is the frame's own; the lines
// go to its steps and the counter and areas are those of its segments.
#pragma once
#include "support/KyvPartsRig.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qor::test {

class Pass2Asm {
public:
    // An assembler in the test's environment (and target), directory and read cache.
    Pass2Asm(HeadlessBuildEnvironment& environment, ProgramSymbolDirectory& directory, SequentialReadCache& readCache);

    Asm16Options& Options();
    // Starts the run, relocatable or absolute.
    void Prepare(bool relocatable);
    void Define(const std::string& name, int32_t value, uint32_t flags);
    void DefineExternal(const std::string& name);
    int32_t& Pc();
    int32_t AddArea(const char* name);

    // Adds the lines and runs pass 2 over them; a line starting with '~' gets the long-form mark.
    void Run(std::initializer_list<std::string> texts);

    // The diagnostic lines without their "!E file(line): " heads, and the count of errors.
    std::vector<std::string> Messages() const;
    int ErrorCount() const;
    // The value of a symbol as the evaluators look it up; false when it is not defined.
    bool Lookup(const std::string& name, uint32_t* value) const;
    std::vector<std::string> ListingLines() const;
    std::vector<std::string> ObjectLines() const;
    // The image words from start.
    std::vector<uint32_t> Words(size_t start, size_t count) const;

private:
    KyvPartsRig rig_;
    KyvAssemblerParts& parts_;
    int32_t next_ = 0;
};

// What one assembler needs around it.
struct Pass2Environment {
    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;

    explicit Pass2Environment(const char* chip);
};

struct Pass2Bench {
    Pass2Environment bench;
    Pass2Asm a;
    explicit Pass2Bench(const char* chip = "QORC210", bool relocatable = false);
};

} // namespace qor::test
