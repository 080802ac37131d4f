// Printing the register following and the regions.
#include "optimiser/FollowDump.h"

#include "common/RegisterNames.h"
#include "optimiser/COptim.h"
#include "optimiser/Opcodes.h"

namespace qor {

namespace {

// Entries are printed raw, value and aliases together, each with a leading space. A table with
// nothing known gives an empty string, which DumpRegions uses to leave out its entry part.
std::string TableText(const RegisterTable& table) {
    std::string text;
    for (size_t reg = 0; reg < table.size(); ++reg)
        if (!table[reg].empty())
            text += " " + RegisterName(static_cast<int>(reg)) + "=" + table[reg];
    return text;
}

// Names are joined without a separator, so flags 0 and 2 print as "R0R2".
std::string FlagText(const std::array<bool, 8>& flags) {
    std::string text;
    for (size_t reg = 0; reg < flags.size(); ++reg)
        if (flags[reg])
            text += RegisterName(static_cast<int>(reg));
    return text.empty() ? "-" : text;
}

} // namespace

std::string DumpFollow(COptim& optim) {
    std::string out;
    for (const auto& function : optim.functions) {
        // The walk and the region lookup work on the current function, so it is set before either
        // is used.
        optim.current = function.get();
        out += "function " + function->name + "\n";
        for (int index = 0; index < static_cast<int>(function->lines.size()); ++index) {
            int region = 0;
            int first = 0;
            int last = 0;
            // What held at the end of one region need not hold at the start of the next, as a jump
            // may enter there. Both the register values and the pushed values are dropped before
            // the line is followed.
            if (optim.regionMap.GetRegion(index, region, first, last)) {
                optim.values.ClearRegisterValues();
                optim.values.stack.clear();
            }
            const Line& line = function->lines[static_cast<size_t>(index)];
            int suggestion = OpNone;
            // The line is followed before the table is printed, so each row shows the state after
            // its line.
            const int result = optim.following.FollowLine(index, &suggestion, 0);
            out += "  " + std::to_string(index) + " " + (line.text.starts_with(' ') ? line.text.substr(1) : line.text) +
                   " -> " + std::to_string(result);
            // The suggested opcode means something only with an offered register; for -1 and 8 it
            // is left out.
            if (result >= 0 && result < 8)
                out += " " + std::string(OpcodeMnemonic(suggestion));
            out += " |" + TableText(optim.values.registers) + "\n";
        }
    }
    optim.current = nullptr;
    return out;
}

std::string DumpRegions(COptim& optim) {
    std::string out;
    for (const auto& function : optim.functions) {
        optim.current = function.get();
        // The analysis fills in the region records printed below, so it has to run for each
        // function before they are read.
        optim.loads.Analyse(0);
        out += "function " + function->name + "\n";
        for (size_t number = 0; number < function->regions.size(); ++number) {
            const Region& region = function->regions[number];
            // A region may have no start label, and then "-" stands for its name.
            out += "  region " + std::to_string(number) + " " + (region.start ? region.start->name : "-") + " lines " +
                   std::to_string(region.firstLine) + "-" + std::to_string(region.lastLine) + " needed " +
                   FlagText(region.neededAtEntry) + " used " + FlagText(region.used);
            if (const std::string entry = TableText(region.entryValues); !entry.empty())
                out += " entry" + entry;
            out += "\n";
        }
    }
    // Reset so that no pointer to the last function stays behind after the dump.
    optim.current = nullptr;
    return out;
}

} // namespace qor
