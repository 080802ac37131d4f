// A flash device catalogue for link tests: one driver folder, a table of QSPI devices by name
// with the four controller words each gives, and a record of the calls the link made.
#pragma once
#include "buildsys/QspiCatalog.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qor::test {

class FixtureQspiCatalog : public QspiCatalogIf {
public:
    struct Device : QspiDeviceDescription {
        QspiControllerWords words{};
    };

    std::string driverFolder = "/opt/qorlan/drivers/";
    std::string scanError; // non-empty: ScanTdfFolder fails with it
    std::map<std::string, QspiControllerWords> devices;
    std::vector<std::string> calls;

    std::string GetDriverFolder() const override { return driverFolder; }

    bool ScanTdfFolder(const std::string& folder, std::string& error) override {
        calls.push_back("scan " + folder);
        error = scanError;
        return scanError.empty();
    }

    std::shared_ptr<const QspiDeviceDescription> GetQspiDriverParameters(const BoardQspiSettings& board,
                                                                         std::string& error) override {
        calls.push_back("parameters " + board.qspiDevice);
        if (board.qspiDevice.empty()) {
            error = "Please select compatible Board with QSPI Flash Device";
            return nullptr;
        }
        const auto found = devices.find(board.qspiDevice);
        if (found == devices.end()) {
            error = "Unable to retrieve Driver Parameters for " + board.qspiDevice;
            return nullptr;
        }
        auto device = std::make_shared<Device>();
        device->words = found->second;
        return device;
    }

    // The flags land in the last word, so a test sees that they were passed on.
    QspiControllerWords ComputeQspiControllerSettings(const QspiDeviceDescription& device, bool dual,
                                                      bool singleBit) const override {
        QspiControllerWords words = static_cast<const Device&>(device).words;
        words[3] = static_cast<uint16_t>(words[3] | (dual ? 0x100 : 0) | (singleBit ? 0x200 : 0));
        return words;
    }
};

} // namespace qor::test
