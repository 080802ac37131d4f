// The style configurations and preview samples compiled into the program from
// resources/styles/, and the three configurations the frame offers by key.
#pragma once
#include <cstddef>
#include <string_view>

namespace qor {

namespace StyleResource {
inline constexpr int AsmSample = 7210;
inline constexpr int CSample = 7211;
inline constexpr int DarkDefault = 7212;
inline constexpr int LightDefault = 7213;
inline constexpr int QorlanClassic = 7214;
} // namespace StyleResource

// The text of resource `id` as compiled in (line ends CR LF); empty when there is none.
std::string_view BuiltinStyleText(int id);

struct BuiltinStyle {
    const char* key; // the "EditStyle" value naming it
    const char* title;
    int resource;
    int command; // its entry in the Syntax Highlight menu
};

// In menu order: "*Qorlan", "*Light", "*Dark".
inline constexpr BuiltinStyle BuiltinStyles[] = {
    {"*Qorlan", "Qorlan Classic", StyleResource::QorlanClassic, 7205},
    {"*Light", "Light Default", StyleResource::LightDefault, 7202},
    {"*Dark", "Dark Default", StyleResource::DarkDefault, 7201},
};

// The built-in style of that exact key, or null.
const BuiltinStyle* FindBuiltinStyle(std::string_view key);

} // namespace qor
