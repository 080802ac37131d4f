// Label atoms and local-variable slots of a function, and its size in words.
#include "optimiser/OptimModel.h"

#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qor {

void Line::SetFields(const LineFieldViews& fields, const char* cutFrom) {
#ifndef NDEBUG
    // The views must lie in a text that reads as this line's.
    if (std::string_view(cutFrom, text.size()) != text)
        std::abort();
#endif
    const auto place = [cutFrom](std::string_view field) {
        return field.empty()
                   ? FieldSpan{}
                   : FieldSpan{static_cast<uint32_t>(field.data() - cutFrom), static_cast<uint32_t>(field.size())};
    };
    fieldSpans = {place(fields.label), place(fields.mnemonic), place(fields.operand1), place(fields.operand2),
                  place(fields.operand3)};
#ifndef NDEBUG
    for (const FieldSpan span : fieldSpans)
        if (span.offset + span.length > text.size())
            std::abort();
    cutText = text;
#endif
}

void Line::CutText() {
    SetFields(SplitLineViews(text), text.data());
}

#ifndef NDEBUG
void Line::CheckCut(FieldSpan span) const {
    if (text != cutText || span.offset + span.length > text.size()) {
        std::fputs("a field read from a text written since it was cut\n", stderr);
        std::abort();
    }
}
#endif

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

// The variable whose words start at the highest offset not above the one asked for (the second
// word of a long belongs to the long), whatever order the compiler declared the variables in:
// from BP-1 downward as often as in ascending offsets.
int Function::FindLocalSlot(int offset) const {
    if (localOffsets.empty())
        return -1;
    const auto [lowest, highest] = std::ranges::minmax(localOffsets);
    if (offset < lowest || offset > highest)
        return -1;
    int found = -1;
    for (size_t slot = 0; slot < localOffsets.size(); ++slot)
        if (localOffsets[slot] <= offset &&
            (found < 0 || localOffsets[slot] > localOffsets[static_cast<size_t>(found)]))
            found = static_cast<int>(slot);
    return found;
}

int Function::Size() const {
    int size = 0;
    for (const Line& line : lines) {
        const LineFieldViews fields = SplitLineViews(line.text);
        // The callee word behind an emulated XCALL is code too.
        size += fields.mnemonic == "DW"
                    ? 1
                    : InstructionSize(LookupOpcode(fields.mnemonic), fields.operand1, fields.operand2);
    }
    return size;
}

} // namespace qor
