// A device on the simulated chip's external bus that answers reads and writes itself instead of
// plain memory (a parallel NOR flash, the NAND controller with its data window), and takes its
// own control commands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor::kyvsim {

class KyvSimBusDevice {
public:
    virtual ~KyvSimBusDevice() = default;
    // False when `address` is not the device's.
    virtual bool Read(uint32_t address, uint16_t& value) = 0;
    virtual bool Write(uint32_t address, uint16_t value) = 0;
    // The control command's words after the device's name; the answer ("ok", values, "error: ...").
    virtual std::string Control(const std::vector<std::string>& words) = 0;
};

} // namespace qor::kyvsim
