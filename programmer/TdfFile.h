// The INI-like text of a flash-device description: sections of "key = value" lines. Comments
// start at ';', blanks and control characters around a line are dropped, empty lines are
// ignored. Names and keys are looked up without regard to case; the first occurrence counts.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct TdfKey {
    std::string key;
    std::string value;
    size_t line = 0;
};

struct TdfSection {
    std::string name;
    size_t line = 0;
    std::vector<TdfKey> keys; // in the order of the file

    const TdfKey* Find(std::string_view key) const;
    // The value of the key, or nothing when the section has no such key.
    std::optional<std::string> Value(std::string_view key) const;
};

struct TdfFile {
    std::string name; // the file name alone, for messages and the catalogue
    std::vector<TdfSection> sections;

    const TdfSection* Find(std::string_view name) const;
};

// Where a text could not be read as a description.
struct TdfSyntaxError {
    size_t line = 0;
    std::string reason;
};

inline constexpr size_t TdfMaxLineLength = 4095;
inline constexpr size_t TdfMaxFileBytes = 16u << 20;

// Reads the text into sections; false with the first line that is neither a section, a key nor
// empty (a key before the first section, a '[' without ']', a line over 4095 characters), or
// when the text has no section at all.
bool ParseTdfText(std::string_view text, TdfFile& file, TdfSyntaxError& error);

// ParseTdfText on the file at `path`; a file that cannot be read is an error at line 0.
bool ReadTdfFile(const std::string& path, TdfFile& file, TdfSyntaxError& error);

} // namespace qor
