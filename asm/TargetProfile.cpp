// The generic chip-class row, and the target profile text of $TARGET: a chip model name.
#include "asm/TargetProfile.h"

#include "asm/ChipClasses.h"

namespace qor {

const CpuClass& CpuClass::Generic() {
    static const CpuClass generic{"QOR_GENERIC", 0, 0, 0x1000, 0x100, 0x10000, 0, 0};
    return generic;
}

const char* ParseTargetProfile(TargetProfile& profile, std::string_view text) {
    // An empty view may have no data pointer; a refusal must still be non-null.
    static const char refusedEmpty[] = "";
    if (text.empty())
        return refusedEmpty;
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    size_t start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    size_t end = start;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    const CpuClass* row = FindChipClass(text.substr(start, end - start));
    if (!row)
        return text.data() + start;
    size_t rest = end;
    while (rest < text.size() && isBlank(text[rest]))
        ++rest;
    if (rest < text.size())
        return text.data() + rest;
    profile.cpu = row;
    return nullptr;
}

} // namespace qor
