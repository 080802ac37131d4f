// The device the user means: detection, then a choice among what answered when there is more
// than one (the owner window's menu), then the chosen device identified once more where it
// sits, so that the drivers and the identification word are those of that device.
#include "common/ChipClasses.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/ProgrammingTarget.h"

namespace qor {
namespace {

// The only entry, or the one the menu gave; null when the menu was dismissed.
const DetectedMemory* Choose(FlashDriverIf& context, const std::vector<DetectedMemory>& entries) {
    if (entries.empty())
        return nullptr;
    if (entries.size() == 1)
        return &entries.front();
    std::vector<std::string> items;
    for (const DetectedMemory& entry : entries)
        items.push_back(DetectedMemoryMenuText(entry));
    FlashWindowIf* owner = context.GetOwnerWindow();
    // Without an owner window nobody can be asked, which counts as a dismissed menu. The range
    // check below also turns an index outside the list into null.
    const int chosen = owner ? owner->ChooseFromList(DetectedMemoryMenuTitle, items) : -1;
    return chosen >= 0 && static_cast<size_t>(chosen) < entries.size() ? &entries[static_cast<size_t>(chosen)]
                                                                       : nullptr;
}

// Total size of an ONFI part in KiB.
uint64_t NandKiB(const OnfiParameters& p) {
    // Widening the first factor makes the whole product 64 bits wide. 1024 blocks of 64 pages of
    // 2048 bytes in one unit give 131072 KiB.
    return uint64_t{p.blocksPerUnit} * p.units * p.pagesPerBlock * p.dataBytesPerPage / 1024;
}

} // namespace

// Detects, lets the user choose, then visits the chosen base again. The start address shown and
// target_ are borrowed for that visit and put back afterwards, so the caller gets the device
// without its own selection being moved.
const FlashDeviceEntry* FlashDriverSet::SelectDetectedDevice(FlashDriverIf& context, TargetProfile& profile) {
    const int savedTarget = target_;
    const int shown = context.GetStartAddress();
    DetectedMemoryList list;
    if (DetectMemories(context, profile, list) == 0) {
        context.ShowStartAddress(shown);
        return nullptr;
    }
    target_ = ProgrammingTarget::Parallel;
    context.ShowStartAddress(0);
    const FlashDeviceEntry* device = nullptr;
    if (const DetectedMemory* chosen = Choose(context, list.Entries())) {
        context.ShowStartAddress(static_cast<int>(chosen->base));
        // The window must cover the chosen base before anything is read there; detection may have
        // left it elsewhere.
        context.Window().Select(chosen->base);
        if (chosen->device->kind == FlashDeviceKind::Qspi || chosen->device->kind == FlashDeviceKind::Nand) {
            // Run for its effect on the driver, the identification word and the profile; the
            // device itself comes from the list entry.
            IdentifyAgain(context, profile, *chosen);
            device = chosen->device;
        } else {
            // A parallel device is probed afresh, and the result of this probe is returned rather
            // than the list entry.
            device = ProbeParallelAt(context, chosen->base);
        }
    }
    context.ShowStartAddress(shown);
    target_ = savedTarget;
    return device;
}

bool FlashDriverSet::IdentifyAgain(FlashDriverIf& context, TargetProfile& profile, const DetectedMemory& entry) {
    switch (entry.device->kind) {
    case FlashDeviceKind::Qspi:
        // The base tells which QSPI driver found the device, as both kinds of port carry the same
        // device kind.
        if (entry.base == MpQspiPortBits)
            return ReadQspiId(context, mpQspi_, false) != 0;
        return ReadQspiId(context, qspi_, true) != 0;
    case FlashDeviceKind::Nand:
        // Nothing is read again for NAND: the size comes from the parameters the driver holds.
        // 131072 KiB is 64 units of 2048, so the code is 26.
        profile.sizeB = NandSizeCode(NandKiB(nand_.Parameters()));
        return true;
    default:
        return true;
    }
}

// Tries the three QSPI ports in turn and offers those whose id the catalogue knows. On success the
// start address stays at the chosen port's base, unlike in SelectDetectedDevice.
const FlashDeviceEntry* FlashDriverSet::SelectQspiPortDevice(FlashDriverIf& context, bool dualAllowed, bool singleBit) {
    if (context.Family() != FamilyCodeCxxx || !context.ConnectTarget())
        return nullptr;
    struct Port {
        const char* name;
        uint32_t base;
        FlashDriverQSPI* driver;
        bool dual;
    };
    // Port0 and Port1 share one driver object and differ in the base selected before the read.
    const Port ports[] = {{"Port0 QSPI", 0x80000000, &qspi_, dualAllowed},
                          {"Port1 QSPI", 0x40000000, &qspi_, dualAllowed},
                          {"GP QSPI", MpQspiPortBits, &mpQspi_, false}};
    const auto readId = [&](const Port& port) {
        context.Window().Select(port.base);
        const uint32_t id = port.driver->ReadDeviceId(context, port.dual, singleBit);
        context.SetIdentificationWord(id);
        return id;
    };
    // Select works out no base until the window has an owner, so this comes before the first
    // readId.
    context.Window().Attach(context);
    DetectedMemoryList list;
    for (const Port& port : ports) {
        if (readId(port) == 0)
            continue;
        // A port that answers with an id the catalogue does not know is left out of the list.
        if (const FlashDeviceEntry* entry =
                catalog_.FindQspiDeviceById(context.IdentificationWord(), context.IdBytes()))
            list.Add(port.name, port.base, entry);
    }
    const DetectedMemory* chosen = Choose(context, list.Entries());
    if (!chosen)
        return nullptr;
    context.ShowStartAddress(static_cast<int>(chosen->base));
    // The identification word is still that of the last port read, so the chosen port is read once
    // more.
    for (const Port& port : ports) {
        if (port.base == chosen->base)
            readId(port);
    }
    return chosen->device;
}

} // namespace qor
