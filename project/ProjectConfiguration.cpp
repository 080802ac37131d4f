// The table of number settings, and the reset and new-project values of a configuration.
#include "project/ProjectConfiguration.h"

namespace qor {

namespace {

using C = ProjectConfiguration;
using N = FieldNotation;
// Marks a table column without a value: the loops below skip such a field, and the configuration
// keeps what it held.
constexpr std::nullopt_t None = std::nullopt;

// Each row ties a member to its place in the project file and to two independent start values:
// ResetConfiguration applies the "reset" column, NewConfiguration the "new" one. They may differ,
// as for StackBySize with 0 and 1. The notation column does not govern how the values are written
// here: 0x800 and 2048 for BootloaderSize are the same number. The four Packed rows name the same
// line and item, so the place alone does not identify a field.
const ConfigurationField Fields[] = {
    // name, member, section, line, item, notation, reset, new
    {"CodeSetting", &C::CodeSetting, "MAP", 1, 0, N::Hex, None, None},
    {"Code", &C::Code, "", 0, 0, N::Derived, None, 0x400},
    {"Xdata", &C::Xdata, "MAP", 2, 0, N::Hex, None, None},
    {"XdataStack", &C::XdataStack, "MAP", 3, 0, N::Hex, None, None},
    {"XdataAfterCode", &C::XdataAfterCode, "MAP", 4, 0, N::Hex, 0, 0},
    {"StackBySize", &C::StackBySize, "MAP", 5, 0, N::Hex, 0, 1},
    {"StackSize", &C::StackSize, "MAP", 6, 0, N::Hex, 0x400, 0x400},
    {"IramStackLimit", &C::IramStackLimit, "MAP", 8, 0, N::Hex, None, 0},
    {"XdataLinked", &C::XdataLinked, "MAP", 9, 0, N::Hex, None, None},
    {"OptimizeMode", &C::OptimizeMode, "OPTIMIZE", 1, 1, N::Hex, 0, None},
    {"COptimizationLevel", &C::COptimizationLevel, "OPTIMIZE", 1, 2, N::Hex, 2, 2},
    {"ShowOriginalCode", &C::ShowOriginalCode, "OPTIMIZE", 1, 3, N::Hex, 0, 0},
    {"DisableCWarnings", &C::DisableCWarnings, "OPTIMIZE", 1, 4, N::Hex, 0, 0},
    {"OptimizerSwitch1", &C::OptimizerSwitch1, "OPTIMIZE", 3, 0, N::Hex, 1, 1},
    {"OptimizerSwitch2", &C::OptimizerSwitch2, "OPTIMIZE", 4, 0, N::Hex, 1, 1},
    {"AsmOption", &C::AsmOption, "EMBED", 1, 1, N::Decimal, 1, 1},
    {"IdataStart", &C::IdataStart, "EMBED", 1, 2, N::Decimal, -1, -1},
    {"CodeHighStart", &C::CodeHighStart, "EMBED", 1, 3, N::Decimal, -1, -1},
    {"DebugEnabled", &C::DebugEnabled, "EMBED", 1, 4, N::Decimal, 1, 1},
    {"AsmWarningLevel", &C::AsmWarningLevel, "EMBED", 1, 5, N::Decimal, 3, 3},
    {"TraceEnabled", &C::TraceEnabled, "TRACE", 1, 0, N::Decimal, 0, 0},
    {"LibraryMode", &C::LibraryMode, "CREATELIB", 1, 0, N::Packed, 0, 0},
    {"FixedSizeBootloader", &C::FixedSizeBootloader, "CREATELIB", 1, 0, N::Packed, 0, 0},
    {"BootloaderSize", &C::BootloaderSize, "CREATELIB", 1, 0, N::Packed, 0x800, 2048},
    {"ProtectedAreaStart", &C::ProtectedAreaStart, "CREATELIB", 1, 0, N::Packed, 0x400, 1024},
    {"LibraryVersion", &C::LibraryVersion, "CREATELIB", 3, 0, N::Hex, 0x1000, 0x1000},
    {"FirmwareSignature", &C::FirmwareSignature, "BINARY", 2, 1, N::Decimal, 0x4B45, 0x4B45},
    {"OutputReserved1", &C::OutputReserved1, "BINARY", 2, 2, N::Decimal, 1, 1},
    {"OutputReserved2", &C::OutputReserved2, "BINARY", 2, 3, N::Decimal, 0, 0},
    {"OutputReserved3", &C::OutputReserved3, "BINARY", 2, 4, N::Decimal, 0, 0},
    {"FillPattern", &C::FillPattern, "BINARY", 2, 6, N::Decimal, 0xFFFF, 0xFFFF},
    // Stored as the mode minus 1.
    {"OutputFileMode", &C::OutputFileMode, "BINARY", 2, 7, N::Decimal, 1, 1},
    {"SplitAddress", &C::SplitAddress, "BINARY", 2, 8, N::Decimal, -1, -1},
    {"DfuVendorId", &C::DfuVendorId, "BINARY", 2, 9, N::Decimal, 0, 0},
    {"DfuProductId", &C::DfuProductId, "BINARY", 2, 10, N::Decimal, 0, 0},
    {"DfuId", &C::DfuId, "BINARY", 2, 11, N::Decimal, 0, 0},
    {"DfuLoadAddress", &C::DfuLoadAddress, "BINARY", 2, 12, N::Decimal, 0, 0},
    // A configuration without the section keeps the choice held before.
    {"DebugOption", &C::DebugOption, "DBGOPT", 1, 1, N::Decimal, None, None},
};

// The folder's own separator, so that a folder written with '\' stays in that form.
std::string SubFolder(const std::string& folder, const char* name) {
    // Only the last character decides: "C:\work\" gives "C:\work\build\", while "/work" gives
    // "/work/build/".
    char separator = !folder.empty() && folder.back() == '\\' ? '\\' : '/';
    std::string result = folder;
    // An empty folder gets no separator in front, so the result stays relative ("build/") and does
    // not point to the root.
    if (!result.empty() && result.back() != '\\' && result.back() != '/')
        result += separator;
    // The result ends in a separator; NewConfiguration relies on it when it appends file names
    // directly.
    return result + name + separator;
}

} // namespace

// The span refers to the constant table itself, so it stays valid for the whole run of the
// program.
std::span<const ConfigurationField> ConfigurationFields() {
    return Fields;
}

// A family not listed gets the default value, so a new family with another start needs its own
// case here.
int32_t NewProjectXdata(int32_t familyCode) {
    switch (familyCode) {
    case ChipFamily::A42x:
    case ChipFamily::A43x:
        return 0x2003780;
    case ChipFamily::B7x0:
        return 0x9000000;
    case ChipFamily::Cxxx:
        return 0x8E10000;
    default:
        return 0x4000000;
    }
}

// Only the third value depends on the chip: ChipIdQorB730 gives {1, 0, 0, 0, 7, 7}, any other chip
// {1, 0, 1, 0, 7, 7}.
std::array<int32_t, 6> DefaultFuses(int32_t chipId) {
    return {1, 0, chipId == ChipIdQorB730 ? 0 : 1, 0, 7, 7};
}

void ResetConfiguration(ProjectConfiguration& config) {
    // The test asks whether a value is present, not whether it is nonzero, so a reset value of 0
    // is written too. Fields without one, such as Xdata or DebugOption, pass through unchanged, as
    // do the folders, libraries and fuses, which this function does not touch.
    for (const ConfigurationField& field : Fields)
        if (field.reset)
            config.*field.member = *field.reset;
    config.ImageHeader = {};
    config.FirmwareVersion.clear();
    config.AesKeyText.clear();
}

void NewConfiguration(ProjectConfiguration& config, const std::string& projectDir, const std::string& projectName,
                      int32_t familyCode, int32_t chipId) {
    // Fields without a new-project value keep what the configuration held before the call. For
    // CodeSetting, OptimizeMode and DebugOption nothing below sets them either.
    for (const ConfigurationField& field : Fields)
        if (field.newValue)
            config.*field.member = *field.newValue;
    // The three Xdata fields have no value in the table because they depend on the family. Xdata
    // must be set first, as the other two are taken from it: for A42x it is 0x2003780, XdataLinked
    // is the same and XdataStack becomes 0x2003B80.
    config.Xdata = NewProjectXdata(familyCode);
    config.XdataLinked = config.Xdata;
    config.XdataStack = config.Xdata + 0x400;

    config.TargetDir = SubFolder(projectDir, "build");
    // TargetProfileText is only read here, so the caller has to set it before the call.
    config.TargetText = config.TargetProfileText; // no board: line 1 names the profile
    config.EmbeddedImage.clear();
    config.ImageHeader = {};
    config.Libraries.clear();
    config.LibrariesAsRead.clear();
    config.UserDefinitions.clear();
    // Needs TargetDir from above. With the folder "/work/demo" and the name "demo" the files are
    // "/work/demo/build/demo.hex" and "/work/demo/build/Libdemo.a".
    config.HexFile = config.TargetDir + projectName + ".hex";
    config.LibraryFile = config.TargetDir + "Lib" + projectName + ".a";
    config.FirmwareVersion.clear();
    // A new project never inherits the key of the project open before it.
    config.AesKeyText.clear();
    // The fuses follow the chip id alone; the family code has no part in them.
    config.Fuses = DefaultFuses(chipId);
}

} // namespace qor
