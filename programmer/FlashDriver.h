// The common face of the four device drivers (parallel NOR, DataFlash and SPI EEPROM, NAND,
// QSPI NOR): what the programmer shows about the selected device. Each driver's operations take
// the FlashDriverIf of their caller as context.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

class FlashDriver {
public:
    virtual ~FlashDriver() = default;
    // 0 when the driver has none.
    virtual uint32_t GetManufacturerId() const = 0;
    virtual std::string GetManufacturerName() const = 0;
    // 0 when the driver has none.
    virtual uint32_t GetDeviceId() const = 0;
    virtual std::string GetDeviceName() const = 0;
    // In the driver's own unit (words for DataFlash and parallel flash, bytes for QSPI).
    virtual uint32_t GetDeviceSize() const = 0;

    // Set by the drivers whose description or device and pins were taken without error.
    bool Configured() const { return configured_; }

protected:
    void SetConfigured(bool configured) { configured_ = configured; }

private:
    bool configured_ = false;
};

} // namespace qor
