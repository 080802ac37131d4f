// External memory detection: which memories answer on the ports of the connected chip's family,
// identified against the catalogue and placed in the link's word address space. On B7x0 chips
// the chip selects 1-3 are opened for the probe and then configured for the sizes found; on
// Cxxx chips the memory controller is set up for each configuration the chip's memory kinds
// allow before port B is probed.
#include "common/ChipClasses.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/MemoryConfigurationTable.h"
#include "programmer/ParallelIdentification.h"
#include "programmer/ProgrammingTarget.h"

namespace qor {
namespace {

constexpr uint32_t PortB = 0x40000000;
constexpr uint8_t SdramIo = 23;
// Both are bits of I/O register 23: the first is written to start the SDRAM, the second is polled
// until the chip sets it.
constexpr uint16_t SdramStart = 0x40;
constexpr uint16_t SdramReady = 0x80;

// The engine's programming target for the probes, put back on every way out.
class TargetKeeper {
public:
    // Takes the target at construction, so it must be created before the first probe changes
    // target_. Copying is deleted because a copy would put the target back a second time.
    explicit TargetKeeper(FlashDriverSet& set) : set_(set), saved_(set.Target()) {}
    ~TargetKeeper() { set_.SetTarget(saved_); }
    TargetKeeper(const TargetKeeper&) = delete;
    TargetKeeper& operator=(const TargetKeeper&) = delete;

private:
    FlashDriverSet& set_;
    int saved_;
};

// The size of an identified parallel part in words, read from its CFI query where the
// description has no sector list.
uint64_t ParallelDeviceWords(FlashDriverIf& context, const FlashDeviceEntry& entry) {
    // An entry without a description, or with an index past its devices, gives 0 words, the same
    // answer as a failed query.
    if (!entry.parallel || entry.parallelDevice >= entry.parallel->devices.size())
        return 0;
    const TdfDevice& device = entry.parallel->devices[entry.parallelDevice];
    // The last boundary is taken as the end of the part, and so as its size.
    if (!device.boundaries.empty())
        return device.boundaries.back();
    // A part described by its CFI query tells its size only there.
    ParallelIdRecord record;
    // The query goes to the current window address, so callers must ask for the size while the
    // window still points at the part just probed.
    if (!ReadParallelIdentification(context, record))
        return 0;
    // A local driver does the decoding, which leaves the set's own parallel_ with the description
    // it had.
    FlashDriverTDF driver;
    driver.UseDescription(*entry.parallel);
    driver.Identify(record);
    return driver.GetDeviceSize();
}

} // namespace

// Moves the window to the address and leaves it there; identification takes its base from the
// window, and so does a later size query. Null means that no description matched or the link
// failed.
const FlashDeviceEntry* FlashDriverSet::ProbeParallelAt(FlashDriverIf& context, uint32_t address) {
    context.Window().Attach(context);
    context.Window().Select(address);
    return catalog_.FindParallelDeviceById(context);
}

// An id of 0 counts as no answer and leads to one more read with the last argument set. The final
// id is recorded even when it is 0.
uint32_t FlashDriverSet::ReadQspiId(FlashDriverIf& context, FlashDriverQSPI& driver, bool dualAllowed) {
    uint32_t id = driver.ReadDeviceId(context, dualAllowed, false);
    if (id == 0)
        id = driver.ReadDeviceId(context, dualAllowed, true);
    context.SetIdentificationWord(id);
    return id;
}

const FlashDeviceEntry* FlashDriverSet::ReadQspiEntry(FlashDriverIf& context, FlashDriverQSPI& driver,
                                                      bool dualAllowed) {
    // The id is read first because the lookup also uses the context's id byte count, and an id of
    // 0 never reaches the catalogue.
    const uint32_t id = ReadQspiId(context, driver, dualAllowed);
    return id != 0 ? catalog_.FindQspiDeviceById(id, context.IdBytes()) : nullptr;
}

// Adds to the list without clearing it, so the result counts entries that were there before as
// well. It is 0 when the target does not connect.
int FlashDriverSet::DetectMemories(FlashDriverIf& context, TargetProfile& profile, DetectedMemoryList& list) {
    if (!context.ConnectTarget())
        return 0;
    TargetKeeper keep(*this);
    target_ = ProgrammingTarget::Parallel;
    context.ShowStartAddress(0);
    const auto probe = [&](const char* name, uint32_t address) {
        if (const FlashDeviceEntry* device = ProbeParallelAt(context, address))
            list.Add(name, address, device);
    };
    switch (context.Family()) {
    case FamilyCodeA42x:
        probe("EXTMEM", 0x10000);
        break;
    case FamilyCodeA43x:
        probe("WCS0", 0x4000000);
        context.ShowStartAddress(0x6000000);
        probe("WCS1", 0x6000000);
        break;
    case FamilyCodeB6xx:
        probe("EXTMEM", 0);
        context.ShowStartAddress(0x2000000);
        probe("WCS1", 0x2000000);
        break;
    case FamilyCodeB7x0:
        DetectB7x0(context, profile, list);
        break;
    case FamilyCodeCxxx:
        DetectCxxx(context, profile, list);
        break;
    default:
        break;
    }
    return static_cast<int>(list.Size());
}

void FlashDriverSet::DetectB7x0(FlashDriverIf& context, TargetProfile& profile, DetectedMemoryList& list) {
    // The B7x0 keeps its chip-select configuration in the profile's geometry field: the same
    // bits as the high byte of I/O 19.
    if (profile.kindA == MemoryKind::Sram) {
        if (const FlashDeviceEntry* first = ProbeParallelAt(context, 0x20000)) {
            // The probe at 0x20000 lies beyond the embedded flash, which covers the words below
            // 0x4000, but the part is listed from word 0.
            list.Add("WCS0", 0, first);
            // Measured before the other chip selects are probed, since those probes move the
            // window away from this part.
            const uint64_t words = ParallelDeviceWords(context, *first);
            MSComm& link = context.Link();
            const uint32_t io19 = link.ReadIo(19);
            // A value above 0xFFFF is no register content and counts as a failed read, which
            // leaves the low byte 0. Otherwise the low byte survives both writes: 0x1247 gives
            // 0x47, and the register becomes 0x1B47 for the probes.
            const uint16_t low = io19 <= 0xFFFF ? static_cast<uint16_t>(io19 & 0xFF) : 0;
            // All chip selects open while they are probed.
            link.WriteIo(19, static_cast<uint16_t>(low + 0x1B00));
            std::array<const FlashDeviceEntry*, 3> answered{};
            // Probes 0x01000000, 0x02000000 and 0x03000000 into slots 0 to 2; a chip select
            // without an answer leaves null in its slot.
            for (uint32_t cs = 1; cs <= 3; ++cs)
                answered[cs - 1] = ProbeParallelAt(context, cs * 0x01000000u);
            const ChipSelectLayout layout = B7x0ChipSelectLayout(words, answered);
            if (layout.configuration)
                profile.geometry = *layout.configuration;
            for (const DetectedMemory& entry : layout.entries)
                list.Add(entry.name, entry.base, entry.device);
            // Replaces the open setting with the profile's: geometry 0x12 and low byte 0x47 give
            // 0x1247. Without a new layout the geometry the profile came with is written.
            link.WriteIo(19, static_cast<uint16_t>(low + 256 * static_cast<unsigned>(profile.geometry & 0xFF)));
            context.ShowStartAddress(0);
        }
    }
    if (profile.sizeA == MemoryKind::Sram) {
        if (const FlashDeviceEntry* device = ProbeParallelAt(context, 0x10000000))
            list.Add("WCS1", 0x10000000, device);
    }
}

bool FlashDriverSet::SetUpMemoryController(FlashDriverIf& context, const TargetProfile& profile, uint16_t kept8) {
    MSComm& link = context.Link();
    const auto r = [&profile](int n) { return profile.ComputeConfigRegister(n); };
    // Bit 0x10 comes from the chip and not from the profile: a computed 0x35 becomes 0x25 when the
    // chip had the bit clear and stays 0x35 when it was set.
    link.WriteIo(8, static_cast<uint16_t>((r(8) & ~0x10u) | kept8));
    for (int n : {9, 11, 12, 13})
        link.WriteIo(static_cast<uint8_t>(n), r(n));
    link.WriteIo(19, profile.ComputeMemoryControlWord());
    link.WriteIo(20, r(20));
    for (int n = 22; n <= 27; ++n)
        link.WriteIo(static_cast<uint8_t>(n), r(n));
    // Without SDRAM on port A there is nothing to wait for.
    if (profile.kindA != MemoryKind::Sdram)
        return true;
    link.WriteIo(SdramIo, static_cast<uint16_t>(r(SdramIo) | SdramStart));
    for (int poll = 0; poll < ChipSetup::SdramReadyPolls; ++poll) {
        const uint32_t status = link.ReadIo(SdramIo);
        // The range is tested first because a failed read could have the ready bit set by chance.
        if (status <= 0xFFFF && (status & SdramReady))
            return true;
        // A link that is gone will not answer the next poll either.
        if (status > 0xFFFF || context.PollAbort())
            break;
        context.Pause(1);
    }
    // A failed start leaves register 23 at 0, so the caller can skip the row without cleaning up.
    link.WriteIo(SdramIo, 0);
    return false;
}

void FlashDriverSet::DetectCxxx(FlashDriverIf& context, TargetProfile& profile, DetectedMemoryList& list) {
    MSComm& link = context.Link();
    link.ReadIo(19);
    TargetProfile detected;
    // When the chip's profile can't be detected, the loop skips all rows, but the MP QSPI probe
    // after it still runs.
    const bool known = link.Chip().DetectTargetProfile(detected);
    // Read before the loop, because setting up the controller overwrites register 8.
    const uint32_t io8 = link.ReadIo(8);
    const uint16_t kept8 = io8 <= 0xFFFF ? static_cast<uint16_t>(io8 & 0x10) : 0;
    for (const MemoryConfigurationRow& row : CxxxMemoryConfigurations()) {
        if (!known || row.chipId != detected.Cpu().chipId || row.kindA != detected.kindA || row.kindB != detected.kindB)
            continue;
        // The profile is filled before the setup, which computes the register values from it.
        profile.memoryController = row.memoryController;
        profile.portBCs1 = row.portBCs1;
        profile.kindA = row.kindA;
        profile.kindB = row.kindB;
        if (!SetUpMemoryController(context, profile, kept8))
            continue;
        context.ShowStartAddress(static_cast<int>(PortB));
        context.Window().Attach(context);
        context.Window().Select(PortB);
        if (row.kindB == MemoryKind::QspiNor) {
            // Each branch sets the target for its kind of memory before it probes.
            target_ = ProgrammingTarget::Qspi;
            if (const FlashDeviceEntry* device = ReadQspiEntry(context, qspi_, true)) {
                const bool dual = qspi_.Dual();
                // Half of deviceSize for a single part, the full figure for a dual one: 0x1000000
                // gives 0x800000 or 0x1000000. Dual() is asked after the id read.
                profile.sizeB = MemorySizeCode(device->qspi.deviceSize / 2 * (dual ? 2 : 1));
                list.Add(dual ? "DQSPI" : "QSPI", PortB, device);
            }
        } else if (row.kindB == MemoryKind::Nor) {
            target_ = ProgrammingTarget::Parallel;
            if (const FlashDeviceEntry* device = ProbeParallelAt(context, PortB)) {
                profile.sizeB = MemorySizeCode(ParallelDeviceWords(context, *device));
                list.Add("DevB", PortB, device);
            }
        } else if (row.kindB == MemoryKind::Nand) {
            target_ = ProgrammingTarget::Nand;
            std::string ignored;
            // NAND is not looked up by id: a successful detection lists the set's onfi_ entry, or
            // nothing if there is none. The error text is dropped, since an absent part is a
            // normal outcome here.
            if (nand_.Detect(context, ignored) && onfi_)
                list.Add("DevB", PortB, onfi_);
        }
        // Turns the SDRAM off again after the probe, whether or not port B answered.
        if (row.kindA == MemoryKind::Sdram)
            link.WriteIo(SdramIo, 0);
    }
    context.ShowStartAddress(static_cast<int>(MpQspiPortBits));
    context.Window().Attach(context);
    context.Window().Select(MpQspiPortBits);
    target_ = ProgrammingTarget::MpQspi;
    if (const FlashDeviceEntry* device = ReadQspiEntry(context, mpQspi_, false))
        list.Add("MP QSPI", MpQspiPortBits, device);
}

} // namespace qor
