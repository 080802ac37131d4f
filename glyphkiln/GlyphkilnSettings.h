// Glyphkiln's settings in its own settings file (Glyphkiln.ini, section "Glyphkiln"). Values
// are read once at start; the window's close box writes WindowPos, Pattern, Size and Font, and
// adding a font file writes Font. The file is outside input: a value that is missing, not a
// string or too long for its field gives its default.
#pragma once
#include "platform/ProgramSettingsFile.h"
#include "platform/SettingsStore.h"

#include <string>
#include <string_view>
#include <utility>

namespace qor::glyphkiln {

inline constexpr std::string_view GlyphkilnSettingsSection = "Glyphkiln";

struct GlyphkilnSettings {
    // Empty when none is stored (the window then opens where the toolkit puts it).
    std::string windowPos;
    std::string font = "Arial";
    std::string size = "12";
    std::string pattern = "\\x20..\\x7F";
    std::string userText = "Enter Text here...";
};

// The longest text each field holds; a longer stored value gives the default.
constexpr size_t MaxFaceLength = 99;
constexpr size_t MaxSizeLength = 19;
constexpr size_t MaxPatternLength = 127;
constexpr size_t MaxUserTextLength = 127;
constexpr size_t MaxWindowPosLength = 127;
// The size box's text is stored up to this length.
constexpr size_t MaxStoredSizeLength = 1023;

GlyphkilnSettings ReadGlyphkilnSettings(const SettingsStore& store);
// The stored face, read again at every refill of the font list.
std::string StoredFace(const SettingsStore& store);

// What the close box keeps; false when the store refused a value.
bool KeepClosingSettings(SettingsStore& store, const std::string& windowPos, const std::string& pattern,
                         const std::string& sizeText, const std::string& face);
bool KeepFace(SettingsStore& store, const std::string& face);

// Glyphkiln's own settings file.
class GlyphkilnSettingsFile : public ProgramSettingsFile {
public:
    // The per-user Glyphkiln.ini; unusable when no settings folder can be found.
    GlyphkilnSettingsFile();
    explicit GlyphkilnSettingsFile(std::string path) : ProgramSettingsFile(std::move(path)) {}
};

} // namespace qor::glyphkiln
