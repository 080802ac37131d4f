// The optimiser object of one C file: loading, compacting and the names it hands out.
#include "optimiser/COptim.h"

#include "optimiser/LabelTidying.h"

#include <algorithm>

namespace qor {

COptim::COptim(const OptimOptions& optimOptions, bool isCxxxChip, OptimReportSinkIf& sink,
               LibrarySymbolSinkIf* symbolTable, std::string projectFolder)
    : options(optimOptions), isCxxx(isCxxxChip), symbols(symbolTable),
      reports(current, compilerLines, sourcePath, sink, std::move(projectFolder)) {}

void COptim::LoadAndAnalyse(const std::string& path, const std::string& module, const std::vector<std::string>& lines) {
    // A fresh start, so that nothing of an earlier file leaks into this one's output.
    FreeFunctions();
    dataLines.clear();
    dataLinePositions.clear();
    jumpTargets.ForgetTables();
    referencedNames.clear();
    definedNames.clear();
    referencedNameSet_.clear();
    definedNameSet_.clear();
    sourcePath = path;
    moduleName = module;
    // Generated names start from 1 again, so they don't depend on the files loaded before.
    nameCounter = 0;
    values.unknownCounter = 0;
    loads.ForgetWalks();
    compilerLines = lines;
    SplitFunctions(compilerLines);
    // The sum needs the functions that SplitFunctions has just made, and it is taken before the
    // load phase runs.
    originalSize = 0;
    for (const std::unique_ptr<Function>& function : functions)
        originalSize += function->originalSize;
    RunLoadPhase();
}

// Drops the lines whose text is empty and tells whether there were any. Needs a current function;
// line indices held from before a true result may no longer fit.
bool COptim::Compact() {
    std::vector<Line>& lines = current->lines;
    const size_t before = lines.size();
    std::erase_if(lines, [](const Line& line) { return line.text.empty(); });
    if (lines.size() == before)
        return false;
    current->modified = true;
    return true;
}

void COptim::FreeFunctions() {
    // Cleared first, so that it can't be left pointing at a destroyed function.
    current = nullptr;
    functions.clear();
    functionNames.clear();
    unoptimisedFunctions.clear();
}

// Shares its counter with NewTempName: on a fresh file an empty prefix gives LL1, and a temporary
// after it XX2.
std::string COptim::NewLabel(const std::string& prefix) {
    ++nameCounter;
    return (prefix.empty() ? std::string("LL") : prefix) + std::to_string(nameCounter);
}

std::string COptim::NewTempName() {
    ++nameCounter;
    return "XX" + std::to_string(nameCounter);
}

void COptim::AddReference(const std::string& name) {
    // The order of the tests keeps a defined name out of the reference set.
    if (definedNameSet_.contains(name) || !referencedNameSet_.insert(name).second)
        return;
    referencedNames.push_back(name);
}

// A definition withdraws an earlier reference, and AddReference ignores later ones, so a name ends
// up only among the definitions, whichever came first. The sets answer lookups; the vectors keep
// the order of arrival.
void COptim::AddDefinition(const std::string& name) {
    if (!definedNameSet_.insert(name).second)
        return;
    if (referencedNameSet_.erase(name) != 0)
        std::erase(referencedNames, name);
    definedNames.push_back(name);
}

void COptim::RemoveUnusedLabels() {
    qor::RemoveUnusedLabels(*current, dataLines, services);
}

} // namespace qor
