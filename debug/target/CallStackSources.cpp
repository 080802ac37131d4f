#include "debug/target/CallStackSources.h"

#include "buildsys/LineDatabase.h"
#include "common/UnknownValue.h"
#include "debug/info/CBuild.h"
#include "debug/target/ITargetAccess.h"

#include <algorithm>

namespace qor {

uint32_t TargetCallStackAccess::CoreRegister(int index) {
    return target_.GetCoreRegister(index);
}

bool TargetCallStackAccess::WriteCoreRegister(int index, uint32_t value) {
    // The target skips a write of the value it holds already; that is no failure here.
    return target_.WriteCoreRegister(index, value) || target_.GetCoreRegister(index) == value;
}

uint32_t TargetCallStackAccess::IramWord(uint32_t index) {
    return index <= 0xFFFF ? target_.ReadIramWord(static_cast<uint16_t>(index)) : UnknownValue;
}

void TargetCallStackAccess::IramWords(uint32_t start, uint32_t count, uint32_t* words) {
    const uint32_t reachable = start <= 0xFFFF ? std::min(count, 0x10000 - start) : 0;
    if (reachable > 0)
        target_.ReadIramWords(static_cast<uint16_t>(start), reachable, words);
    std::fill(words + reachable, words + count, UnknownValue);
}

bool TargetCallStackAccess::WriteIramWord(uint32_t index, uint16_t value) {
    return index <= 0xFFFF && target_.WriteIramWord(static_cast<uint16_t>(index), value);
}

uint32_t TargetCallStackAccess::XdataWord(uint32_t address) {
    return target_.ReadMemoryWord(address);
}

bool TargetCallStackAccess::WriteXdataWord(uint32_t address, uint16_t value) {
    return target_.WriteMemoryWord(address, value);
}

std::string CBuildCallStackSymbols::FunctionNameAt(uint32_t address) {
    for (const auto& function : build_.Info().Functions())
        if (!function->wyxProgram && function->name && address >= function->start && address <= function->end)
            return function->name;
    return {};
}

std::string CBuildCallStackSymbols::FunctionDefinition(const std::string& name, uint32_t& entry,
                                                       int32_t& parameterWords) {
    int32_t line = 0;
    uint32_t lowest = 0;
    uint32_t start = 0;
    const std::string file = build_.FindSymbolDefinition(name, line, lowest, &start, &parameterWords);
    entry = start != 0 ? start : lowest;
    return file;
}

int32_t CBuildCallStackSymbols::LineOfAddress(uint32_t address) {
    // A caller's frame stands at its call, inside a line: its line is the last one that starts at
    // or before the call within the function that holds it (a neighbour in the address tree may
    // be the next line).
    for (const auto& function : build_.Info().Functions()) {
        if (function->wyxProgram || address < function->start || address > function->end)
            continue;
        for (uint32_t at = address; at >= function->start && at <= LineDatabase::MaxAddress; --at) {
            const LineDatabase::Entry* entry = build_.Lines().EntryAt(static_cast<int32_t>(at));
            if (entry != nullptr && entry->sourceLine > 0 && entry->file != nullptr)
                return entry->sourceLine;
            if (at == 0)
                break;
        }
        break;
    }
    int32_t line = -1;
    if (build_.SourceFileOfAddress(static_cast<int32_t>(address), line, false, {}).empty() || line < 0)
        return -1;
    return line + 1;
}

} // namespace qor
