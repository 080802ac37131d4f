// Macro definitions, the stack of macro invocations being expanded, and the map from each
// output line to the innermost invocation that produced it (the diagnostics read it to show
// where an expanded line came from).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

// A line handed to the preprocessor by an expansion: its text as written and the line of the
// macro body it came from (0: none). The line number it is reported under is the expansion's.
struct MacroRunLine {
    std::string text;
    int32_t originLine = 0;
};

struct MacroDefinition {
    std::string name;
    std::string definingFile; // relative to the output folder
    // The body as an expansion runs it, each line with its own line number.
    std::vector<MacroRunLine> body;
    int32_t definitionLine = 0; // line of the $MACRO statement
};

struct MacroInvocation {
    MacroInvocation* previous = nullptr; // the invocation that was current before this one
    std::string arguments;
    int32_t macroIndex = -1;
    int32_t originLine = 0;
    int32_t firstOutputLine = 0;
    int32_t lastOutputLine = 0;
};

class MacroTable {
public:
    static constexpr size_t FirstDefinitionCapacity = 32;

    MacroDefinition& AddDefinition(std::string_view name, std::string_view definingFile, int32_t definitionLine);
    // Index of the definition of the name (exact comparison), or -1. Every word of every
    // substituted line is looked up: most are told apart by their first character, here.
    int32_t IndexOf(std::string_view name) const {
        if (!name.empty() && !firstChars_[static_cast<unsigned char>(name[0])])
            return -1;
        return Find(name);
    }
    MacroDefinition& Definition(int32_t index) { return *definitions_[static_cast<size_t>(index)]; }
    const MacroDefinition& Definition(int32_t index) const { return *definitions_[static_cast<size_t>(index)]; }
    size_t DefinitionCount() const { return definitions_.size(); }

    void BeginInvocation(int32_t macroIndex, int32_t originLine, int32_t firstOutputLine, std::string_view arguments);
    // Closes the current invocation at lastOutputLine and records it for every output line
    // of its range that no inner invocation claimed; nothing without a current invocation.
    void EndInvocation(int32_t lastOutputLine);
    const MacroInvocation* Current() const { return current_; }
    // The innermost invocation that produced an output line, or null.
    const MacroInvocation* InvocationAt(int32_t outputLine) const;

    // Bytes of the lines expansions generated since the last reset (text plus a cost per line):
    // the bound on what one run may generate. The bound is reported once per run.
    uint64_t GeneratedBytes() const { return generatedBytes_; }
    void CountGenerated(uint64_t bytes) { generatedBytes_ += bytes; }
    bool GeneratedBoundMet() const { return generatedBoundMet_; }
    void SetGeneratedBoundMet() { generatedBoundMet_ = true; }

    // Drops all definitions, the line map and the generated-text count; invocation records go
    // back to the pool.
    void Reset();

private:
    int32_t Find(std::string_view name) const;

    std::vector<std::unique_ptr<MacroDefinition>> definitions_;
    // Every word of every substituted line is looked up; the names stay where the definitions
    // hold them.
    std::unordered_map<std::string_view, int32_t> index_;
    // The first characters of the names, a flag a byte: every word of a line takes one load.
    std::array<bool, 256> firstChars_{};
    std::vector<std::unique_ptr<MacroInvocation>> pool_; // every record ever made
    std::vector<MacroInvocation*> free_;
    MacroInvocation* current_ = nullptr;
    // Output lines [first, last] that an invocation produced, in order of their lines and not
    // overlapping: one run per expansion (and one per stretch between its inner expansions)
    // rather than one entry per output line of the whole source.
    struct LineRun {
        int32_t first;
        int32_t last;
        const MacroInvocation* invocation;
    };
    std::vector<LineRun> lineRuns_;
    // Where InvocationAt found its last line: the search for the next one starts there.
    mutable size_t lastFound_ = 0;
    uint64_t generatedBytes_ = 0;
    bool generatedBoundMet_ = false;
};

} // namespace qor
