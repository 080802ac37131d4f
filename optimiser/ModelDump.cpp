// Printing the model.
#include "optimiser/ModelDump.h"

#include "optimiser/COptim.h"

namespace qor {

namespace {

// Renders the loaded model as plain text, one record per line. DumpModel writes the module header,
// passes the optimised and then the unoptimised functions to DumpFunction, and ends with the data
// lines and names. Both add to one string, and the model is only read. Records keep the order in
// which their containers are iterated.
void DumpFunction(std::string& out, const char* kind, const Function& function) {
    out += std::string(kind) + " " + function.name + " return=" + std::to_string(function.returnKind) +
           " first=" + std::to_string(function.firstLine) + " last=" + std::to_string(function.lastLine) +
           " size=" + std::to_string(function.originalSize) + "\n";
    // Names and offsets are parallel vectors: the loop is bounded by the names, so localOffsets
    // must hold an entry for each of them.
    for (size_t i = 0; i < function.localNames.size(); ++i)
        out += "  local " + function.localNames[i] + " " + std::to_string(function.localOffsets[i]) + "\n";
    // The frame-window figures, for functions that address the frame with LXS/STXS.
    if (function.lxsCount > 0) {
        out += "  lxs count=" + std::to_string(function.lxsCount) + " offsets " +
               std::to_string(function.lxsMinOffset) + ".." + std::to_string(function.lxsMaxOffset) +
               " base=" + std::to_string(function.lxsBase) + "\n";
        for (size_t number = 0; number < function.regions.size(); ++number) {
            // The printed number is the region's index in the vector, and a region without a start
            // label shows "-" as its name.
            const Region& region = function.regions[number];
            out += "  region " + std::to_string(number) + " " + (region.start ? region.start->name : "-") +
                   " lxs=" + std::to_string(region.lxsCount);
            // Offsets and base appear only for regions marked for rewriting; the others end after
            // their access count.
            if (region.lxsRewrite)
                out += " offsets " + std::to_string(region.lxsMinOffset) + ".." + std::to_string(region.lxsMaxOffset) +
                       " base=" + std::to_string(region.lxsBase);
            out += "\n";
        }
    }
    for (const Line& line : function.lines) {
        // This is the stored source position, not the index in function.lines.
        out += "  line " + std::to_string(line.sourcePosition);
        if (line.label)
            out += " label " + line.label->name;
        else
            out += " op=" + std::to_string(line.opcode) + (line.unknownInstruction ? " unknown" : "") + " " +
                   (line.text.starts_with(' ') ? line.text.substr(1) : line.text);
        out += "\n";
    }
}

} // namespace

std::string DumpModel(const COptim& optim) {
    std::string out = "module " + optim.moduleName + " original-size " + std::to_string(optim.originalSize) + "\n";
    for (const auto& function : optim.functions)
        DumpFunction(out, "function", *function);
    for (const auto& function : optim.unoptimisedFunctions)
        DumpFunction(out, "unoptimised", *function);
    // dataLinePositions runs parallel to dataLines and must be at least as long.
    for (size_t i = 0; i < optim.dataLines.size(); ++i)
        out += "data " + optim.dataLines[i] + " @" + std::to_string(optim.dataLinePositions[i]) + "\n";
    for (const std::string& name : optim.definedNames)
        out += "defined " + name + "\n";
    for (const std::string& name : optim.referencedNames)
        out += "referenced " + name + "\n";
    return out;
}

} // namespace qor
