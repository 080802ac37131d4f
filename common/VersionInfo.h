// Version information of files. Our own programs carry the project's version from the
// build (common/BuildVersion.h) as a small version block with a translation entry and
// string values, queried by their usual paths (for example
// "\StringFileInfo\040904B0\FileVersion"); other files carry none on this platform.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

class VersionInfo {
public:
    VersionInfo() = default;
    ~VersionInfo() { Clear(); }
    VersionInfo(const VersionInfo& other);
    VersionInfo& operator=(const VersionInfo& other);
    VersionInfo(VersionInfo&& other) noexcept;

    void Clear();
    // Reads the version block of the file at path, or of the running program when path is
    // empty. False with lastError set (an errno value) when the file has none.
    bool Load(std::string_view path = {});
    // The string value name under the block's first translation into out; false when no
    // block is loaded or the value is missing or empty (out is then unchanged).
    bool ReadVersionString(std::string_view name, std::string& out) const;

    uint32_t LastError() const { return lastError; }
    uint32_t DataSize() const { return dataSize; }
    // Language << 16 | code page of the first translation entry, 0 when none.
    uint32_t Translation() const { return translation; }

private:
    bool Query(std::string_view key, const uint8_t*& value, std::size_t& size) const;

    uint32_t lastError = 0;
    std::unique_ptr<uint8_t[]> data;
    uint32_t dataSize = 0;
    uint32_t translation = 0;
};

// The decimal digits of the program's FileVersion packed as 4-bit groups in order
// ("1.2" gives 0x12); 0 when it cannot be read.
uint32_t GetProgramVersionBcd();
// The same packing for a given FileVersion text ("10.2" gives 0x102).
uint32_t GetProgramVersionBcd(std::string_view fileVersion);
// The program's FileVersion, or "{ERR <lastError>}" when it cannot be read.
std::string GetProgramVersionText();
// The version of the Windows compatibility layer the program runs under, or null.
const char* WineVersion();

} // namespace qor
