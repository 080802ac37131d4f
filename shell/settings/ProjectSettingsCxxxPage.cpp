// The memory settings of the Cxxx chip page over the working profile: which memories sit on ports
// A and B (one list of the configurations each chip supports), their sizes and timings, the split
// of the embedded RAM, the RAM kept for the Wyx cores, the SDRAM organisation, clocks and boot
// source. The lists only offer what the chip and the chosen memories allow.
#include "shell/settings/ProjectSettings.h"

#include <algorithm>
#include <array>
#include <span>
#include <tuple>

namespace qor {

using namespace settings;

namespace {

// Translates between the working profile's memory fields and list entries whose data are often
// packed codes. FillCxxxMemoryLists rebuilds the lists from the profile, and the change handlers
// write a selection back to it. The port kinds drive the rest: MemoryConfigurationChanged unpacks
// a code into them, then FillDeviceSizeCombos fits the sizes and UpdateMemoryControlStates the
// enabled controls. Those two also write to the profile, so they are more than display refreshes.
struct MemoryConfiguration {
    // A row is offered when its mask shares a bit with the chip: 0x1E covers QORC220 to QORC231,
    // 0x20 only QORC242. A mask of 0 matches no chip and keeps the row out of the list.
    uint32_t chipMask; // bit 0 QORC210 ... bit 5 QORC242
    const char* text;
    // Bits 0-2 index the port A table in MemoryConfigurationChanged, bits 3-4 the port B table:
    // 0x11 gives 1 for SRAM and 2 for NAND.
    int code;
};

constexpr std::array<MemoryConfiguration, 12> MemoryConfigurations{{
    {0x01, "B1:QSPI NOR", 0x1F},
    {0x01, "A0:QSPI SRAM", 0x03},
    {0x1E, "A0:SDRAM + B0:NOR Flash", 0x04},
    {0x1E, "A0:SRAM + B0:NOR Flash", 0x05},
    {0x20, "A0:SDRAM + B1:NOR Flash", 0x08},
    {0x20, "A0:SRAM + B1:NOR Flash", 0x09},
    {0x3E, "A0:SDRAM + B1:NAND Flash", 0x10},
    {0x00, "A0:SDRAM + B1:QSPI NOR", 0x18},
    {0x1E, "A0:SRAM + B1:NAND Flash", 0x11},
    {0x00, "A0:SRAM + B1:QSPI NOR", 0x19},
    {0x0E, "A0:SRAM", 0x01},
    {0x0E, "A0:QSPI RAM + B1:QSPI NOR", 0x1B},
}};

// The chip's bit in the configurations' masks; chips outside the table count as QORC210.
uint32_t ChipMaskBit(int32_t chipId) {
    // The position is the bit number, so the order has to follow the masks: 0xC222 at index 3
    // gives 0x08.
    constexpr std::array<int32_t, 6> chips{0xC210, 0xC220, 0xC221, 0xC222, 0xC231, 0xC242};
    const auto found = std::find(chips.begin(), chips.end(), chipId);
    return found == chips.end() ? 1u : 1u << (found - chips.begin());
}

// For example, 0x8110 holds 0x10 = 16k, split 1 and the cache bit.
struct RamSplitItem {
    const char* text;
    int value; // size in k (bits 0-7), RAM split (bits 8-9), cache (bit 15)
};
constexpr int RamSplitCache = 0x8000;

constexpr std::array<RamSplitItem, 5> SmallRamSplits{{
    {"4k CODE", 0x0004},
    {"16k CODE", 0x0110},
    {"40k CODE", 0x0228},
    {"16k CACHE", 0x8110},
    {"40k CACHE", 0x8228},
}};
constexpr std::array<RamSplitItem, 6> LargeRamSplits{{
    {"8k CODE", 0x0008},
    {"32k CODE", 0x0120},
    {"56k CODE", 0x0238},
    {"8k CACHE", 0x8008},
    {"32k CACHE", 0x8120},
    {"56k CACHE", 0x8238},
}};

int RamSplitOf(int value) {
    return (value >> 8) & 3;
}

struct SizeRange {
    int low, high;
};

// Size exponents (in 16-bit words) a memory kind takes on a port.
SizeRange SizeRangeOf(int kind, bool portB) {
    switch (kind) {
    case MemoryKind::Nand:
        return {19, 32};
    case MemoryKind::QspiSram:
        return portB ? SizeRange{14, 24} : SizeRange{12, 23};
    case MemoryKind::QspiNor:
        return {19, 30};
    default:
        // SDRAM, SRAM, NOR and an empty port share this range, so even an unused port gets a size
        // within it.
        return {19, 28};
    }
}

// "512kx16", "8Mx16", "4Gx16".
std::string WordSizeText(int exponent) {
    // Needs an exponent of at least 10, or the shift count turns negative; the size lists start at
    // 14.
    if (exponent < 20)
        return std::to_string(1u << (exponent - 10)) + "kx16";
    if (exponent < 30)
        return std::to_string(1u << (exponent - 20)) + "Mx16";
    return std::to_string(1u << (exponent - 30)) + "Gx16";
}

// "SDR cl2 r13 c9" for the organisation index j (columns - 8 in bits 0-1, rows - 11 in bits
// 2-3, CAS latency 3 in bit 4, DDR in bit 5).
std::string SdramOrganisationText(int j) {
    return std::string((j & 0x20) ? "DDR" : "SDR") + ((j & 0x10) ? " cl3" : " cl2") + " r" +
           std::to_string(((j >> 2) & 3) + 11) + " c" + std::to_string((j & 3) + 8);
}

bool TakesWaitStates(int kind) {
    return kind == MemoryKind::Sram || kind == MemoryKind::Nor;
}

// Selects the last item whose data satisfies `matches`, else the first.
template <typename Match>
void SelectLastMatching(SettingsForm& f, uint32_t list, Match matches) {
    const std::vector<int>& data = f.Control(list).itemData;
    int selected = 0;
    for (size_t i = 0; i < data.size(); ++i)
        if (matches(data[i]))
            selected = int(i);
    f.Select(list, selected);
}

} // namespace

void ProjectSettings::FillCxxxMemoryLists() {
    SettingsForm& f = *form_;
    const TargetProfile& p = workProfile_;
    const int32_t chipId = p.Cpu().chipId;

    f.ClearItems(IdPageOrder);
    f.AddItem(IdPageOrder, "DevA, DevB", 0);
    f.AddItem(IdPageOrder, "DevB, DevA", 1);
    f.Select(IdPageOrder, p.portBFirst ? 1 : 0);

    FillDeviceSizeCombos();

    f.ClearItems(IdRamSplit);
    const bool cache = p.codeMapping == CodeMappingCache;
    const bool small = chipId == 0xC210 || chipId == 0xC220;
    const std::span<const RamSplitItem> splits =
        small ? std::span<const RamSplitItem>(SmallRamSplits) : std::span<const RamSplitItem>(LargeRamSplits);
    // The code mapping decides whether code or cache rows appear. The small table has no cache row
    // with split 0, so that split falls back to "16k CACHE".
    for (const RamSplitItem& item : splits)
        if (((item.value & RamSplitCache) != 0) == cache)
            f.AddItem(IdRamSplit, item.text, item.value);
    SelectLastMatching(f, IdRamSplit, [&](int value) { return RamSplitOf(value) == p.ramSplit; });

    f.ClearItems(IdBootSource);
    for (int source = BootFlat; source <= BootHost; ++source)
        f.AddItem(IdBootSource, std::string(BootModeName(source)), source);
    // geometry carries the boot source on this page and the XCS decode value on the B7x0 page. A
    // value outside the boot modes shows the first entry and leaves the profile unchanged.
    f.Select(IdBootSource, p.geometry >= BootFlat && p.geometry <= BootHost ? p.geometry : 0);

    f.ClearItems(IdBusClass);
    for (int busClass = 0; busClass <= 3; ++busClass)
        f.AddItem(IdBusClass, std::string(ClockClassName(busClass)), busClass);
    f.Select(IdBusClass, p.busClass >= 0 && p.busClass <= 3 ? p.busClass : 0);

    f.ClearItems(IdMemoryClock);
    f.AddItem(IdMemoryClock, "100MHz", 0);
    f.AddItem(IdMemoryClock, "200MHz", 1);
    f.Select(IdMemoryClock, p.mem200 ? 1 : 0);

    f.ClearItems(IdOscillator);
    for (int osc = 0; osc <= 4; ++osc)
        f.AddItem(IdOscillator, std::string(OscillatorName(osc)), osc);
    f.Select(IdOscillator, p.osc2 >= 0 && p.osc2 <= 4 ? p.osc2 : 0);

    f.ClearItems(IdWyxReserved);
    for (int k = 0; k <= 46; k += 2)
        f.AddItem(IdWyxReserved, std::to_string(k) + "kx24", k * 1024);
    // Compared in whole k: 5000 / 1024 is 4 and selects "4kx24". An odd count such as 3k matches
    // nothing and shows the first entry.
    SelectLastMatching(f, IdWyxReserved, [&](int data) { return uint32_t(data / 1024) == p.wyxReserved / 1024; });

    f.ClearItems(IdSdramConfig);
    const bool ddrChip = chipId == 0xC242;
    for (int j = 0; j < 64; ++j) {
        const bool ddr = (j & 0x20) != 0, cl3 = (j & 0x10) != 0;
        // CAS latency 3 is offered only together with DDR. QORC242 gets indexes 0-15 and 32-63,
        // the other chips 0-15.
        if ((ddr && !ddrChip) || (cl3 && !ddr))
            continue;
        // Rows and columns keep their bits, while DDR and CAS 3 become SdramConfig flags, so the
        // value can be compared with sdramConfig and stored there as it is.
        const int value = (j & 0xF) | (ddr ? int(SdramConfig::Ddr) : 0) | (cl3 ? int(SdramConfig::Cl3) : 0);
        f.AddItem(IdSdramConfig, SdramOrganisationText(j), value);
    }
    SelectLastMatching(f, IdSdramConfig, [&](int value) { return uint32_t(value) == p.sdramConfig; });

    f.ClearItems(IdMemoryConfiguration);
    const uint32_t chipBit = ChipMaskBit(chipId);
    for (const MemoryConfiguration& row : MemoryConfigurations)
        if (row.chipMask & chipBit)
            f.AddItem(IdMemoryConfiguration, row.text, row.code);
    const int code = p.ComputeMemoryControlWord() & 0x1F;
    SelectLastMatching(f, IdMemoryConfiguration, [&](int rowCode) { return rowCode == code; });

    for (auto [list, highest, waits] :
         {std::tuple{IdWaitA1, 16, int(p.waitA1)}, std::tuple{IdWaitA2, 16, int(p.waitA2)},
          std::tuple{IdWaitB1, 32, p.waitB1}, std::tuple{IdWaitB2, 32, p.waitB2}}) {
        f.ClearItems(list);
        for (int ws = 2; ws <= highest; ++ws)
            f.AddItem(list, std::to_string(ws) + " WS", ws);
        // The first entry is 2 WS, so 5 wait states sit at index 3; CxxxChoiceChanged adds the 2
        // back.
        f.Select(list, waits - 2);
    }

    f.SetChecked(IdHostPorts, p.host);
    f.SetChecked(IdExternalSync, p.sync);
    f.SetChecked(IdNoSdrInit, p.noSdrInit);
    f.SetChecked(IdXioA, p.xioA);
    f.SetChecked(IdXioB, p.xioB);
    // Comes last because it may override a selection made above: with SDRAM on port A it puts the
    // clock back to 100MHz.
    UpdateMemoryControlStates();
}

void ProjectSettings::FillDeviceSizeCombos() {
    SettingsForm& f = *form_;
    TargetProfile& p = workProfile_;
    // The tuples carry pointers to the sizes so that the clamp reaches the profile. A size of 28
    // kept from NOR becomes 23 once port A holds QSPI SRAM, and going back to NOR does not restore
    // it.
    for (auto [list, kind, size, portB] :
         {std::tuple{IdSizeA, p.kindA, &p.sizeA, false}, std::tuple{IdSizeB, p.kindB, &p.sizeB, true}}) {
        const SizeRange range = SizeRangeOf(kind, portB);
        *size = std::clamp(*size, range.low, range.high);
        f.ClearItems(list);
        for (int exponent = std::max(range.low, 14); exponent <= std::min(range.high, 32); ++exponent)
            f.AddItem(list, WordSizeText(exponent), exponent);
        SelectLastMatching(f, list, [&](int exponent) { return exponent == *size; });
    }
}

void ProjectSettings::UpdateMemoryControlStates() {
    SettingsForm& f = *form_;
    TargetProfile& p = workProfile_;
    if (!p.IsCxxx())
        return;
    f.Enable(IdSizeA, p.kindA != MemoryKind::None);
    f.Enable(IdSizeB, p.kindB != MemoryKind::None);
    f.Enable(IdXioA, false);
    f.Enable(IdXioB, p.kindA == MemoryKind::Sdram && p.kindB == MemoryKind::Nor);
    if (p.kindA == MemoryKind::Sdram) {
        // SDRAM on port A runs at the lower clock only.
        p.mem200 = false;
        f.Select(IdMemoryClock, 0);
        f.Enable(IdMemoryClock, false);
        f.Enable(IdSdramConfig, true);
    } else {
        f.Enable(IdMemoryClock, p.kindA == MemoryKind::Sram);
        f.Enable(IdSdramConfig, false);
    }
    f.Enable(IdWaitA1, TakesWaitStates(p.kindA));
    f.Enable(IdWaitA2, TakesWaitStates(p.kindA));
    f.Enable(IdWaitB1, TakesWaitStates(p.kindB));
    f.Enable(IdWaitB2, TakesWaitStates(p.kindB));
}

void ProjectSettings::MemoryConfigurationChanged() {
    const int code = form_->SelectedData(IdMemoryConfiguration);
    if (code < 0)
        return;
    TargetProfile& p = workProfile_;
    // Both are reset first, since the steps below set them only for configurations that use port
    // B; otherwise the previous choice would remain.
    p.portBCs1 = false;
    p.kindB = MemoryKind::None;
    constexpr std::array<int, 8> portA{MemoryKind::Sdram, MemoryKind::Sram, MemoryKind::Nor,  MemoryKind::QspiSram,
                                       MemoryKind::Sdram, MemoryKind::Sram, MemoryKind::None, MemoryKind::None};
    p.kindA = portA[size_t(code & 7)];
    // 4 and 5 repeat the port A kinds of 0 and 1 but put NOR on port B with portBCs1 off. Codes
    // 0x04 and 0x08 thus both give SDRAM and NOR, and differ in that flag.
    if ((code & 7) == 4 || (code & 7) == 5)
        p.kindB = MemoryKind::Nor;
    // Bits 3-4 count only while port B is still empty: 0x1B gives QSPI SRAM on A and QSPI NOR on
    // B, with portBCs1 set.
    if (p.kindB == MemoryKind::None) {
        constexpr std::array<int, 4> portB{MemoryKind::None, MemoryKind::Nor, MemoryKind::Nand, MemoryKind::QspiNor};
        p.kindB = portB[size_t((code >> 3) & 3)];
        p.portBCs1 = p.kindB != MemoryKind::None;
    }
    FillDeviceSizeCombos();
    UpdateMemoryControlStates();
}

// Lists whose position is the value use the index, the others the item data. Without a selection
// the profile stays untouched.
void ProjectSettings::CxxxChoiceChanged(uint32_t list) {
    SettingsForm& f = *form_;
    const int index = f.Selection(list);
    if (index < 0)
        return;
    const int data = f.SelectedData(list);
    TargetProfile& p = workProfile_;
    switch (list) {
    case IdPageOrder:
        p.portBFirst = index == 1;
        break;
    case IdSizeA:
        p.sizeA = data;
        break;
    case IdSizeB:
        p.sizeB = data;
        break;
    case IdWaitA1:
        p.waitA1 = uint32_t(index + 2);
        break;
    case IdWaitA2:
        p.waitA2 = uint32_t(index + 2);
        break;
    case IdWaitB1:
        p.waitB1 = index + 2;
        break;
    case IdWaitB2:
        p.waitB2 = index + 2;
        break;
    case IdRamSplit:
        // Only the split is stored; code or cache follows from codeMapping, which already filtered
        // the list.
        p.ramSplit = RamSplitOf(data);
        break;
    case IdWyxReserved:
        p.wyxReserved = uint32_t(data);
        break;
    case IdSdramConfig:
        p.sdramConfig = uint32_t(data);
        UpdateMemoryControlStates();
        break;
    case IdMemoryClock:
        p.mem200 = index == 1;
        break;
    case IdOscillator:
        p.osc2 = data;
        break;
    case IdBootSource:
        p.geometry = data;
        break;
    case IdBusClass:
        p.busClass = data;
        break;
    default:
        break;
    }
}

// Refreshes no other control, as UpdateMemoryControlStates reads none of these five flags.
void ProjectSettings::CxxxBoxClicked(uint32_t box) {
    const bool checked = form_->Checked(box);
    TargetProfile& p = workProfile_;
    switch (box) {
    case IdXioA:
        p.xioA = checked;
        break;
    case IdXioB:
        p.xioB = checked;
        break;
    case IdHostPorts:
        p.host = checked;
        break;
    case IdExternalSync:
        p.sync = checked;
        break;
    case IdNoSdrInit:
        p.noSdrInit = checked;
        break;
    default:
        break;
    }
}

} // namespace qor
