// What device programming works with for the length of a dialog or an operation: the device
// catalogue read from the driver folder, with the built-in ONFI entry of the NAND driver.
#pragma once
#include "programmer/FlashDeviceCatalog.h"

#include <string>

namespace qor {

class FlashDriverSet {
public:
    FlashDeviceCatalog& Catalog() { return catalog_; }
    const FlashDeviceCatalog& Catalog() const { return catalog_; }
    // The built-in NAND entry, once a folder was scanned.
    const FlashDeviceEntry* OnfiEntry() const { return onfi_; }

    // Reads every "*.TDF" file of the folder (any letter case), in the order of their names,
    // into the catalogue. A file that cannot be read or has errors adds its lines to `error`
    // ("Unable to read ...", "Error(s) in NAME:") and makes the result false; what could be read
    // stays in the catalogue. Remarks on devices that were entered (duplicates, deprecated keys)
    // go to `error` as "Warning(s) in NAME:" without failing the scan.
    bool ScanTdfFolder(const std::string& folder, std::string& error);

private:
    FlashDeviceCatalog catalog_;
    const FlashDeviceEntry* onfi_ = nullptr;
};

} // namespace qor
