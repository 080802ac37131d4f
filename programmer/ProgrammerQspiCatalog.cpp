/*
 * Rebuilds the driver set's device catalogue from a folder and answers board lookups from it. A
 * lookup wraps the parameters it finds in a ProgrammerQspiDevice, and the controller words are
 * later computed from that object. A failed lookup gives a null pointer, with the error string
 * passed on to the driver set.
 */
#include "programmer/ProgrammerQspiCatalog.h"

#include "programmer/QspiControllerSettings.h"

namespace qor {

bool ProgrammerQspiCatalog::ScanTdfFolder(const std::string& folder, std::string& error) {
    // The drivers keep pointers into the catalogue: they let go of it before it is rebuilt.
    drivers_.ParallelDriver() = FlashDriverTDF{};
    drivers_.SerialDriver().Clear();
    drivers_.QspiDriver().SelectDevice(nullptr, false, false);
    drivers_.MpQspiDriver().SelectDevice(nullptr, false, true);
    drivers_.Catalog().FreeLists();
    return drivers_.ScanTdfFolder(folder, error);
}

std::shared_ptr<const QspiDeviceDescription>
ProgrammerQspiCatalog::GetQspiDriverParameters(const BoardQspiSettings& board, std::string& error) {
    QspiDeviceParams params;
    if (!drivers_.GetQspiDriverParameters(params, &board, error))
        return nullptr;
    return std::make_shared<ProgrammerQspiDevice>(params);
}

QspiControllerWords ProgrammerQspiCatalog::ComputeQspiControllerSettings(const QspiDeviceDescription& device, bool dual,
                                                                         bool singleBit) const {
    // The qor:: prefix is needed: inside the class the bare name finds this method, not the free
    // function.
    if (const auto* ours = dynamic_cast<const ProgrammerQspiDevice*>(&device))
        return qor::ComputeQspiControllerSettings(ours->Params(), dual, singleBit);
    return {};
}

} // namespace qor
