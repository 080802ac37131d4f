// Label atoms of a function.
#include "optimiser/OptimModel.h"

namespace qor {

namespace {
constexpr size_t LabelBuckets = 1021;
constexpr size_t InitialLineCapacity = 128;
} // namespace

Function::Function() {
    labelMap.reserve(LabelBuckets);
    lines.reserve(InitialLineCapacity);
}

LabelAtom& Function::FindOrAddLabel(const std::string& name) {
    auto [at, added] = labelMap.try_emplace(name);
    if (added)
        at->second.name = name;
    return at->second;
}

LabelAtom* Function::FindLabel(const std::string& name) {
    const auto at = labelMap.find(name);
    return at == labelMap.end() ? nullptr : &at->second;
}

void Function::ClearLabelDefinitions() {
    for (auto& [name, atom] : labelMap) {
        atom.definingLine = -1;
        atom.referenceCount = 0;
    }
}

} // namespace qor
