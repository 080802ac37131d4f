// A QSPI NOR device as its description gives it, with the named configurations it checks and
// the command scripts that read and write a device's configuration value.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

struct QspiScriptCommand {
    enum class Kind { Delay, WaitIdle, Cmd, Read, Write };
    Kind kind = Kind::Delay;
    // 0-255, or ConfigByte0 - n for byte n (0-3) of the configuration value ("%n").
    std::vector<int> parameters;
    static constexpr int ConfigByte0 = -1;
};

struct QspiConfiguration {
    std::string name;
    std::vector<QspiScriptCommand> read;  // CfgRead
    std::vector<QspiScriptCommand> write; // CfgWrite
    uint32_t mask = 0;                    // Configure: the bits assigned
    uint32_t value = 0;                   // and their values
};

// One further id check: byte `index` of the eight id bytes, or one bit of it.
struct QspiIdCheck {
    int index = 0;
    int bit = -1; // -1: the whole byte
    uint32_t value = 0;
};

namespace QspiOption {
inline constexpr uint32_t MicronFlagStatus = 1u << 0;
inline constexpr uint32_t ConfigAlways = 1u << 1;
inline constexpr uint32_t ExtendedSpi = 1u << 2;
inline constexpr uint32_t ExtendedAddress = 1u << 3;
inline constexpr uint32_t DataFlashStatus = 1u << 4;
} // namespace QspiOption

struct QspiDeviceParams {
    int64_t manufacturerId = -1; // the first id byte; -1 when the list gives none
    uint32_t deviceId = 0;       // the second and third id bytes
    uint64_t deviceSize = 0;     // bytes
    uint64_t eraseUnit = 65536;  // bytes; 0: read from the device
    uint32_t pageSize = 256;
    uint32_t csHigh = 40;
    uint32_t eraseSector = 0xD8;
    uint32_t addressBytes = 3;
    uint32_t quadIoRead = 0xEB;
    uint32_t quadMaxMHz = 50;
    uint32_t quadDummyRead = 6;
    uint32_t quadDummyCode = 6;
    uint32_t singleMaxMHz = 25;
    uint32_t singleDummyRead = 0;
    uint32_t singleDummyCode = 0;
    uint32_t singleRead = 0x03;
    uint32_t pageProgram = 0x02;
    uint32_t statusErrorMask = 0;
    std::vector<QspiIdCheck> idChecks;
    uint32_t options = 0;
    std::optional<QspiConfiguration> singleConfig;
    std::optional<QspiConfiguration> alwaysConfig;
    std::optional<QspiConfiguration> config;
};

// The controller's code of a dummy-cycle count: 0-7 themselves, 8-14 even, 16-28 by fours;
// nothing for any other count.
std::optional<uint32_t> QspiDummyCode(int64_t cycles);

// Reads a CfgRead or CfgWrite script; false with the messages added to `messages`.
bool ParseQspiScript(const std::string& text, std::vector<QspiScriptCommand>& commands, std::string& messages);
// Reads a Configure text into the mask and value; false with "Invalid Bit Assignment ...".
bool ParseQspiBitAssignments(const std::string& text, uint32_t& mask, uint32_t& value, std::string& messages);

} // namespace qor
