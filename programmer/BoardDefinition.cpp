/*
 * Turns a board's stored settings into a text listing of its memories, a flat set of QSPI settings
 * and the name of the flash a cache project uses. The methods only read the board, and an empty
 * device name means there is no such device. The three-state yes/no values are tested against Yes
 * alone, so Unset counts as no.
 */
#include "programmer/BoardDefinition.h"

#include "common/TextHelpers.h"
#include "programmer/BoardPinList.h"

namespace qor {

// Compares the whole text without trimming, so " ON" with a leading blank gives Unset.
int ParseBoardYesNo(std::string_view text) {
    if (StrEqualNoCase(text, "ON") || StrEqualNoCase(text, "YES") || text == "1")
        return BoardYesNo::Yes;
    if (StrEqualNoCase(text, "OFF") || StrEqualNoCase(text, "NO") || text == "0")
        return BoardYesNo::No;
    return BoardYesNo::Unset;
}

std::string BoardDefinition::DescribeMemories() const {
    std::vector<std::string> lines;
    if (!flashDevices.empty())
        lines.push_back("Parallel NOR: " + flashDevicesAsWritten + " (" + flashDevices + ")");
    if (!qspiDevice.empty())
        lines.push_back(std::string(dualQspi == BoardYesNo::Yes ? "Dual QSPI NOR: " : "Single QSPI NOR: ") +
                        (qspiSingleBit == BoardYesNo::Yes ? "(1Bit) " : "") + qspiDevice);
    if (!mpQspiDevice.empty())
        lines.push_back(std::string("Multi Purpose QSPI NOR: ") +
                        (mpQspiSingleBit == BoardYesNo::Yes ? "(1Bit) " : "") + mpQspiDevice);
    if (!serialDevice.empty())
        lines.push_back("SPI Flash: " + serialDevice +
                        (serialEnablePins.empty() ? std::string() : " @ " + FormatPinList(serialEnablePins)));
    // No device name is stored for the SRAM, so the profile's memory kind decides; an empty family
    // is left out, as in "QSPI SRAM: 16 MHz".
    if (profile.IsCxxx() && profile.kindA == MemoryKind::QspiSram)
        lines.push_back(std::string(spiSramQuad == BoardYesNo::Yes ? "QSPI SRAM: " : "Single SPI SRAM: ") +
                        (spiSramFamily.empty() ? std::string() : spiSramFamily + " ") + std::to_string(spiSramMhz) +
                        " MHz");
    return JoinStrings(lines, "\r\n");
}

BoardQspiSettings BoardDefinition::QspiSettings() const {
    BoardQspiSettings settings;
    settings.name = name;
    settings.qspiDevice = qspiDevice;
    settings.dualQspi = dualQspi == BoardYesNo::Yes;
    settings.qspiSingleBit = qspiSingleBit == BoardYesNo::Yes;
    settings.spiSramFamily = spiSramFamily;
    settings.spiSramQuad = spiSramQuad == BoardYesNo::Yes ? 1 : 0;
    settings.spiSramMhz = spiSramMhz;
    settings.spiSramCsHigh = spiSramCsHigh;
    return settings;
}

std::string BoardDefinition::CacheFlashDevice() const {
    if (!qspiDevice.empty())
        return qspiDevice;
    // Without a '/', find returns npos and substr keeps the whole text; "A/B" gives "A".
    return flashDevices.substr(0, flashDevices.find('/'));
}

} // namespace qor
