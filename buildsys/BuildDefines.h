// The build symbols of one build step: names with an optional value text, where the first
// definition of a name wins and the order of definition is kept. The same table is the variable
// set of the build-time expressions, the assembler's predefined symbols and the C
// preprocessor's "-D" options, and holds the "_QORLAN_BUILD_" switches the steps look up.
#pragma once
#include "common/TargetProfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class BuildLog;

// What a refill reads of the IDE and the active configuration, apart from the target.
struct BuildSymbolSettings {
    uint32_t ideVersionBcd = 0;  // the program's version, digits packed in nibbles
    std::string firmwareVersion; // the Output page's text, "X.XXc"
    int32_t libraryMode = 0;
    int32_t libraryVersion = 0; // 16-bit word
    bool releaseBuild = false;  // "Release, no Debug"
    bool traceActive = false;
    // The collected user definitions, "NAME" or "NAME=value", in order.
    std::vector<std::string> userDefinitions;
};

// The version word of a firmware version text "d.dd[c]": digits 0, 2 and 3 in nibbles 3, 2
// and 1 ("1.23" gives 0x1230); 0 for an empty text.
uint16_t AppVersionWord(std::string_view firmwareVersion);

class BuildDefines {
public:
    static constexpr uint32_t BucketCount = 7919;

    BuildDefines();
    ~BuildDefines();
    BuildDefines(const BuildDefines&) = delete;
    BuildDefines& operator=(const BuildDefines&) = delete;

    void Clear();
    // The value text of a defined symbol (empty for one without value), or null.
    const std::string* Find(std::string_view name) const;
    size_t Count() const { return order_.size(); }

    // A name that is defined already keeps its first definition.
    void DefineFlag(std::string_view name);
    // An empty text defines the name without value.
    void DefineText(std::string_view name, std::string_view text);
    void DefineDecimal(std::string_view name, int32_t value);
    // "0x" and 4 upper-case hex digits below 0x10000, else 8.
    void DefineNumber(std::string_view name, uint32_t value);
    void DefineHex8(std::string_view name, uint32_t value);

    // Refills the table for the active configuration; the profile is null when it has no chip
    // class.
    void Fill(const BuildSymbolSettings& settings, const TargetProfile* profile);

    // The symbols as " NAME" or " NAME=value" items, whole items packed into log lines of at
    // most 100 characters.
    void WriteToLog(BuildLog& log) const;
    // One "NAME" or "NAME=value" item per symbol, appended.
    void ToStringArray(std::vector<std::string>& items) const;
    // " -DNAME" or " -DNAME=value" for every symbol whose name does not begin with '%'; an
    // option holding a blank or a double quote is written as one quoted entry.
    void CompilerDefines(std::string& out) const;

private:
    struct Entry {
        Entry* nextInBucket = nullptr;
        std::string name;
        std::string value;
    };

    Entry** FindSlot(std::string_view name);
    Entry* const* FindSlot(std::string_view name) const;
    void Define(std::string_view name, std::string_view value);
    void FillTarget(const TargetProfile& profile);

    std::vector<Entry*> buckets_;
    std::vector<std::unique_ptr<Entry>> order_; // owns the entries, in definition order
};

} // namespace qor
