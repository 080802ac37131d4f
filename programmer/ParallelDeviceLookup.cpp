// Finding the parallel flash on the board among the catalogue's descriptions by what the part
// answers to identification.
#include "programmer/DriverOption.h"
#include "programmer/FlashDeviceCatalog.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashDriverTDF.h"

namespace qor {

const FlashDeviceEntry* FlashDeviceCatalog::FindParallelDeviceById(FlashDriverIf& context) const {
    ParallelIdRecord record;
    if (!ReadParallelIdentification(context, record))
        return nullptr;
    const FlashDeviceEntry* found = nullptr;
    for (const TdfDrv& description : descriptions_) {
        FlashDriverTDF driver;
        driver.UseDescription(description);
        const uint32_t word = driver.Identify(record);
        context.SetIdentificationWord(word);
        const std::optional<size_t> device = driver.SelectedDevice();
        if (!device || driver.GetManufacturerId() != word >> 16 || driver.GetDeviceId() != (word & 0xFFFF))
            continue;
        // A device named by its own id outranks one that only answered the CFI query.
        if (found && DriverWord::IsCfi(description.devices[*device].id.id))
            continue;
        for (const FlashDeviceEntry& entry : entries_) {
            if (entry.kind == FlashDeviceKind::Parallel && entry.parallel == &description &&
                entry.parallelDevice == *device) {
                found = &entry;
                break;
            }
        }
    }
    return found;
}

} // namespace qor
