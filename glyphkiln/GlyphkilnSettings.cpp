/*
 * Loads and stores the program's texts under one section of a SettingsStore. All reads go through
 * ReadString, which swaps an unusable value for the field's default, so callers get texts within
 * the length limits. Writes go straight to the store, and a refusal comes back as false.
 */
#include "glyphkiln/GlyphkilnSettings.h"

#include "platform/UserSettingsPath.h"

#include <utility>
#include <vector>

namespace qor::glyphkiln {

namespace {

// The type is checked before the text is fetched, so a value of another type gives the default. An
// overlong value is dropped whole, not cut: a stored size of 19 characters is kept, one of 20
// gives "12".
std::string ReadString(const SettingsStore& store, std::string_view name, size_t maxLength,
                       const std::string& defaultValue) {
    if (store.TypeOf(GlyphkilnSettingsSection, name) != SettingType::String) {
        return defaultValue;
    }
    std::string value = store.GetString(GlyphkilnSettingsSection, name, defaultValue);
    return value.size() > maxLength ? defaultValue : value;
}

} // namespace

GlyphkilnSettings ReadGlyphkilnSettings(const SettingsStore& store) {
    const GlyphkilnSettings defaults;
    GlyphkilnSettings settings;
    settings.windowPos = ReadString(store, "WindowPos", MaxWindowPosLength, defaults.windowPos);
    settings.font = StoredFace(store);
    settings.size = ReadString(store, "Size", MaxSizeLength, defaults.size);
    settings.pattern = ReadString(store, "Pattern", MaxPatternLength, defaults.pattern);
    settings.userText = ReadString(store, "UserText", MaxUserTextLength, defaults.userText);
    return settings;
}

std::string StoredFace(const SettingsStore& store) {
    return ReadString(store, "Font", MaxFaceLength, GlyphkilnSettings{}.font);
}

bool KeepClosingSettings(SettingsStore& store, const std::string& windowPos, const std::string& pattern,
                         const std::string& sizeText, const std::string& face) {
    bool kept = store.SetString(GlyphkilnSettingsSection, "WindowPos", windowPos);
    // The write stands left of && so that an earlier refusal does not keep the later values from
    // being stored.
    kept = store.SetString(GlyphkilnSettingsSection, "Pattern", pattern) && kept;
    kept = store.SetString(GlyphkilnSettingsSection, "Size", sizeText.substr(0, MaxStoredSizeLength)) && kept;
    return KeepFace(store, face) && kept;
}

bool KeepFace(SettingsStore& store, const std::string& face) {
    return store.SetString(GlyphkilnSettingsSection, "Font", face);
}

GlyphkilnSettingsFile::GlyphkilnSettingsFile() : GlyphkilnSettingsFile(UserSettingsPath("Glyphkiln")) {}

} // namespace qor::glyphkiln
