// The settings store that stands where the programs kept their registry keys: named sections
// holding named values, each value a string or a 32-bit integer. Section and value names
// compare without regard to letter case, as the registry's did, and keep the case they were
// first written with. Readers give a typed default when a value is missing or has the other
// type. The store is held in memory and read from / written to one text file:
//
//   [Settings]
//   COM=#0
//   EditStyle="*Qorlan"
//
// Integers are written "#" and a decimal number, strings in double quotes with \\ \" \n \r \t
// and \xHH escapes for control bytes; bytes 0x80-0xFF stand as they are. Lines beginning with
// ';' are comments.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

enum class SettingType { String, Integer };

class SettingsStore {
public:
    // Files larger than this are refused on reading: a settings file is a few kilobytes.
    static constexpr size_t MaxFileBytes = 4u << 20;

    bool HasSection(std::string_view section) const;
    bool HasValue(std::string_view section, std::string_view name) const;
    std::optional<SettingType> TypeOf(std::string_view section, std::string_view name) const;

    int32_t GetInt(std::string_view section, std::string_view name, int32_t defaultValue) const;
    std::string GetString(std::string_view section, std::string_view name, std::string_view defaultValue) const;

    // A name is refused (false) when it holds a control byte, or for a section ']', or for a
    // value '='; an existing value of the same name is replaced whatever its type.
    bool SetInt(std::string_view section, std::string_view name, int32_t value);
    bool SetString(std::string_view section, std::string_view name, std::string_view value);

    bool DeleteSection(std::string_view section);
    void Clear();

    std::vector<std::string> SectionNames() const;
    std::vector<std::string> ValueNames(std::string_view section) const;

    std::string ToText() const;
    // Replaces the contents with those of `text`. Lines that cannot be read are skipped and
    // described in `problems` as "line N: ..."; everything else is kept.
    void FromText(std::string_view text, std::vector<std::string>& problems);

    // A missing file gives an empty store and true; an unreadable or oversized file gives false
    // with the reason in `problems` and an empty store. Lines that cannot be read are reported in
    // `problems` prefixed with the path; the rest of the file is kept.
    bool Load(const std::string& path, std::vector<std::string>& problems);
    // Replaces the file through a temporary file and a rename, so a failure leaves the old file
    // as it was; creates the folder first when needed. A read-only file is not replaced.
    bool Save(const std::string& path, std::string& error) const;

private:
    struct Value {
        std::string name;
        SettingType type = SettingType::String;
        std::string text;
        int32_t number = 0;
    };
    struct Section {
        std::string name;
        std::vector<Value> values;
    };

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    const Value* FindValue(std::string_view section, std::string_view name) const;
    Value* Slot(std::string_view section, std::string_view name);

    std::vector<Section> sections_;
};

} // namespace qor
