/*
 * Turns one control line into a new NOR or NAND device handed to the simulated memory, or passes
 * the line on to the device that memory already holds under the name.
 */
#include "tests/support/kyvsim/KyvSimParallelFlash.h"

#include "tests/support/kyvsim/KyvSimNandFlash.h"
#include "tests/support/kyvsim/KyvSimNorFlash.h"

namespace qor::kyvsim {

bool IsNorName(const std::string& name) {
    return name == "nor" || (name.size() == 4 && name.compare(0, 3, "nor") == 0 && name[3] >= '1' && name[3] <= '9');
}

std::string ParallelFlashControl(KyvSimMemory& memory, const std::vector<std::string>& words) {
    const std::string& name = words[0];
    // Drops the name and the verb; a line with the name alone starts at its end and gives an empty
    // list.
    const std::vector<std::string> rest(words.begin() + (words.size() > 1 ? 2 : 1), words.end());
    if (words.size() > 1 && words[1] == "attach") {
        std::string error;
        std::unique_ptr<KyvSimBusDevice> device;
        if (IsNorName(name))
            device = KyvSimNorFlash::Make(
                rest, [&memory](uint8_t reg) { return memory.PeekIo(reg); }, error);
        else
            device = KyvSimNandFlash::Make(rest, error);
        if (!device)
            return "error: " + error;
        memory.Attach(name, std::move(device));
        return "ok";
    }
    KyvSimBusDevice* device = memory.Device(name);
    if (!device)
        return "error: no " + name + " attached";
    // Only the name is dropped here, so the verb reaches the device as its first word.
    return device->Control(std::vector<std::string>(words.begin() + 1, words.end()));
}

} // namespace qor::kyvsim
