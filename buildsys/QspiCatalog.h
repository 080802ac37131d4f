// What the link asks of device programming: the board definition's QSPI entries, the flash
// device catalogue of the installation's driver folder and the QSPI controller words computed
// from a device of it. Device programming sits above the build, so the build declares the
// interface here and the program hands it an implementation; without one the link configures
// no QSPI NOR flash.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qor {

// The fields of a board definition that the link and the debug session start read.
struct BoardQspiSettings {
    std::string name;
    std::string qspiDevice; // catalogue name of the board's QSPI NOR flash; empty: none
    bool dualQspi = false;  // two devices side by side on the byte lanes
    bool qspiSingleBit = false;
    std::string spiSramFamily; // the SPI SRAM part family, e.g. "23LC"; empty: the default
    int spiSramQuad = 0;       // 1: the SRAM is wired for quad transfers
    int spiSramMhz = 0;        // the SRAM's highest clock
    int spiSramCsHigh = 0;     // the SRAM's chip-select high time, nanoseconds
};

// Where the build finds the QSPI entries of the configuration's board. The board definitions
// are read by device programming, which hands the build this view of its list.
class BoardQspiListIf {
public:
    virtual ~BoardQspiListIf() = default;
    // The entries of the first board whose name, or else whose legacy name, equals the text
    // ignoring case; none for an unknown board.
    virtual std::optional<BoardQspiSettings> FindBoardQspi(const std::string& boardText) const = 0;
};

// A QSPI NOR device as the catalogue describes it. Only device programming reads its fields;
// the build holds it between the two calls that need it.
class QspiDeviceDescription {
public:
    virtual ~QspiDeviceDescription() = default;
};

// The four 16-bit words of the QSPI controller's registers R0 to R3.
using QspiControllerWords = std::array<uint16_t, 4>;

class QspiCatalogIf {
public:
    virtual ~QspiCatalogIf() = default;

    // The installation's flash-driver folder; empty when it is not known.
    virtual std::string GetDriverFolder() const = 0;
    // Reads the flash device catalogue of the folder; false with the reason in `error`.
    virtual bool ScanTdfFolder(const std::string& folder, std::string& error) = 0;
    // The description of the board's QSPI device in the catalogue last read; null with the
    // reason in `error` when the board names none or the catalogue does not know it.
    virtual std::shared_ptr<const QspiDeviceDescription> GetQspiDriverParameters(const BoardQspiSettings& board,
                                                                                 std::string& error) = 0;
    virtual QspiControllerWords ComputeQspiControllerSettings(const QspiDeviceDescription& device, bool dual,
                                                              bool singleBit) const = 0;
};

} // namespace qor
