// What the C-support expansions know about the eight general registers while a source is
// preprocessed: for each register the value texts it holds as far as the statements since
// the last reset show, and whether an expansion loaded it for its own use (and may take it
// again). The assembler object keeps one table for its whole life; the searches over it are
// members of CAsm16 (KyvRegisterTracking.cpp) because they evaluate operand texts.
#pragma once
#include <array>
#include <string>

namespace qor {

struct RegisterTable {
    static constexpr int Count = 8;
    // Empty: free; "?": a value later statements rely on; otherwise value texts joined by '|'.
    std::array<std::string, Count> content;
    std::array<bool, Count> reusable{};

    void Set(int reg, std::string text, bool canReuse) {
        if (reg < 0 || reg >= Count)
            return;
        content[static_cast<size_t>(reg)] = std::move(text);
        reusable[static_cast<size_t>(reg)] = canReuse;
    }
    // A value later statements may rely on, with nothing known about it.
    void Clobber(int reg) { Set(reg, "?", false); }
};

} // namespace qor
