// The two device-list kinds of description file: serial flash and EEPROM devices for the
// DataFlash driver (first section DFDEVICES) and QSPI NOR devices with their named
// configurations (first section QSPIDEVICES). Each device section is entered into the catalogue
// or skipped with its messages; a configuration must come before the devices that name it.
#pragma once
#include "programmer/FlashDeviceCatalog.h"
#include "programmer/TdfFile.h"

#include <string>

namespace qor {

// Both add a message line per rejected device to `messages` and a line per device entered with a
// remark (a deprecated key, a duplicate) to `warnings`.
void ReadSerialDeviceList(FlashDeviceCatalog& catalog, const TdfFile& file, const std::string* fileName,
                          std::string& messages, std::string& warnings);
void ReadQspiDeviceList(FlashDeviceCatalog& catalog, const TdfFile& file, const std::string* fileName,
                        std::string& messages, std::string& warnings);

} // namespace qor
