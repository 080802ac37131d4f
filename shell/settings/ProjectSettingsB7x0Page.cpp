// The memory lists of the B7x0 chip page over the working profile: chip select 0 and 1 take
// "SRAM/FLASH" (and on a QORB740 SDRAM or DDR SDRAM, one of them at a time), wait states only for
// "SRAM/FLASH", and the XCS decode values the CS0 type allows.
#include "shell/settings/ProjectSettings.h"

#include <tuple>

namespace qor {

using namespace settings;

namespace {

constexpr int StaticMemory = 1; // "SRAM/FLASH"
constexpr int FixedWaitStates = 7;

// The XCS decode values a CS0 type offers, "Single WCS0" (0) first.
std::vector<int> XcsDecodeValues(int cs0Type) {
    std::vector<int> values{0};
    if (cs0Type == StaticMemory)
        for (int v = 2; v <= 30; v += 4)
            values.push_back(v);
    for (int v = 3; v <= 27; v += 4)
        values.push_back(v);
    if (cs0Type != StaticMemory)
        values.push_back(31);
    return values;
}

} // namespace

void ProjectSettings::FillB7x0MemoryLists() {
    SettingsForm& f = *form_;
    TargetProfile& p = workProfile_;
    const bool sdram = p.Cpu().chipId == ChipIdQorB740;
    for (auto [list, type] : {std::pair{IdCs0Type, p.kindA}, std::pair{IdCs1Type, p.sizeA}}) {
        f.ClearItems(list);
        f.AddItem(list, "SRAM/FLASH", 1);
        if (sdram) {
            f.AddItem(list, "SDRAM", 2);
            f.AddItem(list, "DDR SDRAM", 3);
        }
        f.Select(list, type - 1);
    }
    for (auto [list, type, time] : {std::tuple{IdCs0Time, p.kindA, p.kindB}, std::tuple{IdCs1Time, p.sizeA, p.sizeB}}) {
        f.ClearItems(list);
        for (int ws = 1; ws <= 8; ++ws)
            f.AddItem(list, std::to_string(ws) + " WS", ws);
        const bool timed = type == StaticMemory;
        f.Select(list, (timed ? time : FixedWaitStates) - 1);
        f.Enable(list, timed);
    }
    f.ClearItems(IdXcsDecode);
    bool found = false;
    TargetProfile item = p;
    for (int value : XcsDecodeValues(p.kindA)) {
        item.geometry = value;
        f.AddItem(IdXcsDecode, value == 0 ? "Single WCS0" : item.SdramGeometryText(), value);
        if (value == p.geometry) {
            f.Select(IdXcsDecode, int(f.Control(IdXcsDecode).items.size()) - 1);
            found = true;
        }
    }
    if (!found) {
        p.geometry = 0;
        f.Select(IdXcsDecode, 0);
    }
}

void ProjectSettings::Cs0TypeChanged() {
    const int index = form_->Selection(IdCs0Type);
    if (index < 0)
        return;
    TargetProfile& p = workProfile_;
    p.kindA = index + 1;
    if (p.kindA != StaticMemory) {
        p.sizeA = StaticMemory;
        // Two-chip organisations need a static memory on CS0.
        if ((p.geometry & 3) == 1 || (p.geometry & 3) == 2)
            p.geometry = 0;
    }
    FillTargetCombos(true);
}

void ProjectSettings::Cs1TypeChanged() {
    const int index = form_->Selection(IdCs1Type);
    if (index < 0)
        return;
    workProfile_.sizeA = index + 1;
    if (workProfile_.sizeA != StaticMemory)
        workProfile_.kindA = StaticMemory;
    FillTargetCombos(true);
}

void ProjectSettings::MemoryTimeChanged(uint32_t list, int& waitStates) {
    const int index = form_->Selection(list);
    if (index < 0)
        return;
    waitStates = index + 1;
    FillTargetCombos(true);
}

void ProjectSettings::XcsDecodeChanged() {
    const int value = form_->SelectedData(IdXcsDecode);
    if (value >= 0)
        workProfile_.geometry = value;
}

} // namespace qor
