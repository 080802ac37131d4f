// Version blocks: a sequence of entries {16-bit key length, key, 16-bit value length,
// value}, little-endian, keyed by the full query path. The running program's block is made
// from the build's version; files on this platform carry no version block.
#include "common/VersionInfo.h"
#include "common/Paths.h"

#include "common/BuildVersion.h"
#include "common/ResourceStrings.h"
#include "common/TextHelpers.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qor {
namespace {

// Builds a small version block in memory for the running program and looks strings up in it. Load
// decides whether the path names the running program, copies the block into data and takes
// translation from it. ReadVersionString turns that translation into a key, and Query walks the
// entries to find it, so no string can be read before Load has succeeded. The free functions at
// the end do both steps on a temporary object and pack or format the text.
constexpr std::string_view TranslationKey = "\\VarFileInfo\\Translation";
// US English, Unicode: the translation our programs' version block is written under.
constexpr uint16_t OwnLanguage = 0x0409;
constexpr uint16_t OwnCodePage = 0x04B0;

void Append16(std::vector<uint8_t>& block, std::size_t value) {
    block.push_back(static_cast<uint8_t>(value));
    block.push_back(static_cast<uint8_t>(value >> 8));
}

// Lengths are stored in 16 bits, so a key or value must stay below 65536 bytes. No terminator or
// padding follows either one, and Query relies on exactly this layout.
void AppendEntry(std::vector<uint8_t>& block, std::string_view key, std::string_view value) {
    Append16(block, key.size());
    block.insert(block.end(), key.begin(), key.end());
    Append16(block, value.size());
    block.insert(block.end(), value.begin(), value.end());
}

std::vector<uint8_t> OwnVersionBlock() {
    std::vector<uint8_t> block;
    // Language first, then code page, each low byte first: 09 04 B0 04. Load joins them to
    // 0x040904B0, whose eight hex digits must match the path segment of the strings below.
    const char translation[] = {static_cast<char>(OwnLanguage & 0xFF), static_cast<char>(OwnLanguage >> 8),
                                static_cast<char>(OwnCodePage & 0xFF), static_cast<char>(OwnCodePage >> 8)};
    AppendEntry(block, TranslationKey, std::string_view(translation, sizeof translation));
    const std::string strings = "\\StringFileInfo\\040904B0\\";
    AppendEntry(block, strings + "FileVersion", QORLAN_VERSION_TEXT);
    AppendEntry(block, strings + "ProductVersion", QORLAN_VERSION_TEXT);
    AppendEntry(block, strings + "ProductName", "Qorlan");
    return block;
}

bool IsRunningProgram(const std::string& path) {
    // The files themselves are compared, not the spelling of their paths, so a link to the
    // executable also counts. An error, such as a missing file, gives false.
    std::error_code error;
    return std::filesystem::equivalent(path, "/proc/self/exe", error) && !error;
}

} // namespace

VersionInfo::VersionInfo(const VersionInfo& other)
    : lastError(other.lastError), dataSize(other.dataSize), translation(other.translation) {
    if (other.data) {
        data = std::make_unique<uint8_t[]>(dataSize);
        std::memcpy(data.get(), other.data.get(), dataSize);
    }
}

VersionInfo& VersionInfo::operator=(const VersionInfo& other) {
    if (this != &other) {
        // Copying first means that a failed allocation throws before any member has changed.
        VersionInfo copy(other);
        lastError = copy.lastError;
        data = std::move(copy.data);
        dataSize = copy.dataSize;
        translation = copy.translation;
    }
    return *this;
}

VersionInfo::VersionInfo(VersionInfo&& other) noexcept
    : lastError(other.lastError), data(std::move(other.data)), dataSize(other.dataSize),
      translation(other.translation) {
    // The source has lost its data, so its size must return to zero as well; otherwise Query would
    // index a null pointer.
    other.Clear();
}

void VersionInfo::Clear() {
    data.reset();
    lastError = 0;
    dataSize = 0;
    translation = 0;
}

bool VersionInfo::Load(std::string_view path) {
    Clear();
    if (!path.empty()) {
        std::string file = PathToFileSystem(path);
        if (!IsRunningProgram(file)) {
            std::error_code error;
            bool exists = std::filesystem::exists(file, error);
            // ENODATA means the file exists but has no version block. Otherwise the system's error
            // is kept, or ENOENT when the check ran without error and found nothing.
            lastError = exists ? ENODATA : (error ? static_cast<uint32_t>(error.value()) : ENOENT);
            return false;
        }
    }
    std::vector<uint8_t> block = OwnVersionBlock();
    dataSize = static_cast<uint32_t>(block.size());
    data = std::make_unique<uint8_t[]>(dataSize);
    std::memcpy(data.get(), block.data(), dataSize);

    const uint8_t* value = nullptr;
    std::size_t size = 0;
    if (!Query(TranslationKey, value, size) || size < 4) {
        lastError = ENODATA;
        return false;
    }
    translation =
        static_cast<uint32_t>(value[0] | value[1] << 8) << 16 | static_cast<uint32_t>(value[2] | value[3] << 8);
    return true;
}

bool VersionInfo::Query(std::string_view key, const uint8_t*& value, std::size_t& size) const {
    std::size_t at = 0;
    // Reads a length and steps past it, succeeding only if that many bytes remain. Since at never
    // exceeds dataSize, the unsigned subtractions cannot wrap.
    auto read16 = [&](std::size_t& length) {
        if (dataSize - at < 2)
            return false;
        length = static_cast<std::size_t>(data[at] | data[at + 1] << 8);
        at += 2;
        return dataSize - at >= length;
    };
    while (at < dataSize) {
        std::size_t keyLength = 0;
        if (!read16(keyLength))
            return false;
        std::string_view entryKey(reinterpret_cast<const char*>(data.get() + at), keyLength);
        at += keyLength;
        std::size_t valueLength = 0;
        if (!read16(valueLength))
            return false;
        if (StrEqualNoCase(entryKey, key)) {
            // The result points into data, so it is valid only until the block is cleared,
            // reloaded or destroyed.
            value = data.get() + at;
            size = valueLength;
            return true;
        }
        at += valueLength;
    }
    return false;
}

bool VersionInfo::ReadVersionString(std::string_view name, std::string& out) const {
    if (translation == 0)
        return false;
    char path[128];
    std::string nameText(name);
    // With translation 0x040904B0 and "FileVersion" the path becomes
    // "\StringFileInfo\040904B0\FileVersion"; the padding to eight digits keeps the leading zero
    // that the stored key has.
    if (FormatToBuffer128(path, "\\StringFileInfo\\%08X\\%s", translation, nameText.c_str()) < 0)
        return false;
    const uint8_t* value = nullptr;
    std::size_t size = 0;
    if (!Query(path, value, size) || size == 0)
        return false;
    out.assign(reinterpret_cast<const char*>(value), size);
    return true;
}

uint32_t GetProgramVersionBcd(std::string_view fileVersion) {
    uint32_t value = 0;
    for (char c : fileVersion) {
        // Each digit moves the earlier ones up four bits and other characters are skipped: "10.2"
        // goes through 0x1 and 0x10 to 0x102. After eight digits the first ones are shifted out.
        if (c >= '0' && c <= '9')
            value = value << 4 | static_cast<uint32_t>(c - '0');
    }
    return value;
}

uint32_t GetProgramVersionBcd() {
    VersionInfo info;
    std::string text;
    if (!info.Load() || !info.ReadVersionString("FileVersion", text))
        return 0;
    return GetProgramVersionBcd(text);
}

std::string GetProgramVersionText() {
    VersionInfo info;
    std::string text;
    if (info.Load() && info.ReadVersionString("FileVersion", text))
        return text;
    // If the block loads but yields no FileVersion text, lastError is still 0 and the result is
    // "{ERR 0}".
    return "{ERR " + std::to_string(static_cast<int>(info.LastError())) + "}";
}

const char* WineVersion() {
    // The compatibility layer's ntdll exports wine_get_version; a native Linux program has
    // no ntdll, so the answer is always "not present".
    return nullptr;
}

} // namespace qor
