// The settings of the current configuration. Only the current configuration is held as live
// settings; every other one stays the text its project-file block holds, copied through unchanged
// when the project is saved.
//
// Numbers are 32-bit signed unless a comment says otherwise. The number settings are listed once
// in ConfigurationFields() with where the project file keeps them, how they are written, the
// value a load starts from ("reset": what a setting keeps when its section or item is missing)
// and the value a new project gets.
#pragma once
#include "common/TargetProfile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qor {

inline constexpr const char* DefaultConfigurationName = "<default>";

struct ProjectConfiguration {
    // Target and folders. Paths are held absolute; the project file stores them relative.
    std::string TargetDir;         // build output folder, user variable "TargetDir"
    std::string TargetText;        // [TARGET] 1: board name, or the profile text without a board
    std::string TargetProfileText; // [TARGET] 2: chip, code mapping and memory configuration
    TargetProfile Profile;         // TargetProfileText as read, over the board's profile
    // The board definition the configuration uses; both names empty without a board.
    std::string BoardName;
    std::string BoardLegacyName;
    std::vector<std::string> LibraryFolders{"$(LibDir)"}; // never empty while a project is open
    std::vector<std::string> IncludeFolders{"$(IncDir)"}; // never empty while a project is open
    std::vector<std::string> Libraries;
    std::vector<std::string> LibrariesAsRead; // the list as read, for the library index
    std::vector<std::string> UserDefinitions; // "NAME", "NAME=expr" or "@file"

    // Memory map: page in the high 16 bits, offset in the low 16 bits.
    int32_t CodeSetting = -1; // as the user set it; -1 = the default applies
    int32_t Code = 0x400;     // effective CODE address
    int32_t Xdata = 0;
    int32_t XdataStack = 0; // its page is always that of Xdata
    int32_t XdataAfterCode = 0;
    int32_t StackBySize = 0; // 1: the stack is given by its size, else by its top
    int32_t StackSize = 0x400;
    int32_t IramStackLimit = 0;
    int32_t XdataLinked = 0; // compared with the image by the build and the debugger

    // Embedded image (bootloader, start-up, fixed data); empty = none.
    std::string EmbeddedImage;
    std::array<int32_t, 4> ImageHeader{}; // code and data words from the image's header (ImageHeaderField)

    // C optimiser and assembler.
    int32_t OptimizeMode = 0;
    int32_t COptimizationLevel = 2; // 0 none ... 4 full; -1 custom switches
    int32_t ShowOriginalCode = 0;
    int32_t DisableCWarnings = 0;
    std::array<int32_t, 22> OptimizerDebug{}; // the optimiser's pass switches; items 4, 10 and 13 are always 1
    int32_t OptimizerSwitch1 = 1;
    int32_t OptimizerSwitch2 = 1;
    int32_t AsmOption = 1;
    int32_t IdataStart = -1;    // -1 = "Auto Locate"
    int32_t CodeHighStart = -1; // -1 = "Auto Locate"
    int32_t DebugEnabled = 1;
    int32_t AsmWarningLevel = 3;
    int32_t TraceEnabled = 0;

    // Library and bootloader.
    int32_t LibraryMode = 0; // 0 off; 1 legacy library format, 2 (or 3) the current one
    int32_t FixedSizeBootloader = 0;
    int32_t BootloaderSize = 0x800;     // 16 bits
    int32_t ProtectedAreaStart = 0x400; // 12 bits
    std::string LibraryFile;
    int32_t LibraryVersion = 0x1000; // major in bits 12-15, minor in bits 0-11

    // Output.
    std::string HexFile;
    int32_t FirmwareSignature = 0x4B45;
    int32_t OutputReserved1 = 1; // carried through load and save only
    int32_t OutputReserved2 = 0;
    int32_t OutputReserved3 = 0;
    int32_t FillPattern = 0xFFFF;
    int32_t OutputFileMode = 1; // 0 none, 1 .bin, 2 .z.bin, 3 .z.s, 4 _low/_high.bin
    int32_t SplitAddress = -1;
    int32_t DfuVendorId = 0;
    int32_t DfuProductId = 0;
    int32_t DfuId = 0; // the product id the device reports in DFU mode
    int32_t DfuLoadAddress = 0;
    std::string FirmwareVersion; // at most 8 characters

    // The project's AES key exactly as typed (hex or brace form). It is a secret: it never goes
    // to a log, a status line or a message box.
    std::string AesKeyText;
    // PLL Fast, WatchDog Enable, Enable USB Xtal, SECURITY, WatchDog Min Timer, Max Timer.
    std::array<int32_t, 6> Fuses{1, 0, 1, 0, 7, 7};
    int32_t DebugOption = 0; // A43x external-memory debug choice; a load keeps it when absent
};

// What the four ImageHeader numbers hold; 0 means the image gives none.
namespace ImageHeaderField {
inline constexpr size_t Kind = 0;  // 1 start-up image, 2 bootloader, 3 fixed data
inline constexpr size_t Code = 1;  // code address
inline constexpr size_t Idata = 2; // kernel IDATA start
inline constexpr size_t Xdata = 3; // XDATA address
} // namespace ImageHeaderField

// How a number setting is written in the project file.
enum class FieldNotation {
    Decimal, // signed decimal
    Hex,     // upper-case hex without prefix or leading zeros
    Packed,  // part of the packed [CREATELIB] line 1
    Derived, // not in the file: worked out from other settings
};

struct ConfigurationField {
    const char* name;
    int32_t ProjectConfiguration::*member;
    const char* section; // the section keyword; empty for derived settings
    int line;            // 1-based line of the section
    int item;            // 1-based ';' item of the line; 0 = the whole line
    FieldNotation notation;
    std::optional<int32_t> reset;    // set by every load before it reads the file
    std::optional<int32_t> newValue; // set by New Project; worked out when Derived or by chip
};

std::span<const ConfigurationField> ConfigurationFields();

// The chip families whose new projects place XDATA differently.
namespace ChipFamily {
inline constexpr int32_t A42x = 0xA42F;
inline constexpr int32_t A43x = 0xA43F;
inline constexpr int32_t B7x0 = 0xB7F0;
inline constexpr int32_t Cxxx = 0xCFFF;
} // namespace ChipFamily

// The chip whose "Enable USB Xtal" fuse is off by default.
inline constexpr int32_t ChipIdQorB730 = 0xB730;
// The B7x0 chip whose chip selects also take SDRAM and DDR SDRAM.
inline constexpr int32_t ChipIdQorB740 = 0xB740;

// The XDATA address of a new project on a chip of this family.
int32_t NewProjectXdata(int32_t familyCode);
// The fuse defaults of a chip.
std::array<int32_t, 6> DefaultFuses(int32_t chipId);

// What every load sets before it reads the project file.
void ResetConfiguration(ProjectConfiguration& config);
// The settings of a new project named `projectName` in `projectDir` (ending with a separator)
// on the chip of the current target profile; the profile and the folder lists stay as they are.
void NewConfiguration(ProjectConfiguration& config, const std::string& projectDir, const std::string& projectName,
                      int32_t familyCode, int32_t chipId);

} // namespace qor
