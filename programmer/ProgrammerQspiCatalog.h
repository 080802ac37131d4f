// The flash-device catalogue as the link and the debug session ask for it (QspiCatalogIf): a
// board's QSPI NOR device looked up in the descriptions of the driver folder, and the QSPI
// controller words computed for it.
#pragma once
#include "buildsys/QspiCatalog.h"
#include "programmer/FlashDriverSet.h"

#include <string>

namespace qor {

// The description handed out: the device's parameters as the catalogue gives them.
class ProgrammerQspiDevice : public QspiDeviceDescription {
public:
    explicit ProgrammerQspiDevice(const QspiDeviceParams& params) : params_(params) {}
    const QspiDeviceParams& Params() const { return params_; }

private:
    QspiDeviceParams params_;
};

class ProgrammerQspiCatalog : public QspiCatalogIf {
public:
    // `drivers` holds the catalogue and must outlive this object; `driverFolder` is what
    // GetDriverFolder answers.
    explicit ProgrammerQspiCatalog(FlashDriverSet& drivers, std::string driverFolder = {})
        : drivers_(drivers), driverFolder_(std::move(driverFolder)) {}

    std::string GetDriverFolder() const override { return driverFolder_; }
    bool ScanTdfFolder(const std::string& folder, std::string& error) override;
    std::shared_ptr<const QspiDeviceDescription> GetQspiDriverParameters(const BoardQspiSettings& board,
                                                                         std::string& error) override;
    // Words for a description this catalogue handed out; zeros for any other.
    QspiControllerWords ComputeQspiControllerSettings(const QspiDeviceDescription& device, bool dual,
                                                      bool singleBit) const override;

private:
    FlashDriverSet& drivers_;
    std::string driverFolder_;
};

} // namespace qor
