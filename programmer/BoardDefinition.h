// One board of a board-definition file (.bdl): its chip and memory configuration as a target
// profile, the external memory devices on it by their catalogue names, the serial flash's
// chip-select pins, the QSPI SRAM parameters and the user defines a build of the board adds.
#pragma once
#include "buildsys/QspiCatalog.h"
#include "common/TargetProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The yes/no values of a board definition: "ON", "YES", "1" read as yes, "OFF", "NO", "0" as
// no, any other text as neither.
namespace BoardYesNo {
inline constexpr int Unset = 0;
inline constexpr int Yes = 1;
inline constexpr int No = 2;
} // namespace BoardYesNo

int ParseBoardYesNo(std::string_view text);

struct BoardDefinition {
    std::string name; // the section name
    std::string legacyName;
    std::string filePath;
    std::string fileName; // the file's name without its folder
    TargetProfile profile;
    bool hasErrors = false;     // a line of the board was rejected
    bool duplicateName = false; // another board of the list has the same name, ignoring case

    std::vector<std::string> userDefines;
    std::string serialDevice;
    std::string qspiDevice;
    std::string mpQspiDevice;
    std::string nandDevice;
    std::string flashDevices;          // resolved through the aliases, joined by "/"
    std::string flashDevicesAsWritten; // joined by "/"
    std::string spiSramFamily;
    std::vector<uint16_t> serialEnablePins;
    std::vector<uint16_t> serialDisablePins;
    int dualQspi = BoardYesNo::No;
    int qspiSingleBit = BoardYesNo::No;
    int mpQspiSingleBit = BoardYesNo::Yes;
    int spiSramQuad = BoardYesNo::No;
    int enforceMemoryController = BoardYesNo::No;
    int usbCrystal = BoardYesNo::Unset;
    int security = BoardYesNo::Unset;
    int spiSramMhz = 16;
    int spiSramCsHigh = 10;

    // The board's memories, one line each, joined by "\r\n".
    std::string DescribeMemories() const;
    // What the link and the debug session's flash start read of the board.
    BoardQspiSettings QspiSettings() const;
    // The flash a cache project's application is programmed into: the QSPI device when the
    // board names one, else the first parallel flash device; empty when it has neither.
    std::string CacheFlashDevice() const;
};

} // namespace qor
