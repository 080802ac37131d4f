// What the image importer works on, apart from its windows: the pictures, the glyph table and
// labels of a font brought back from source, the font's header values and the source lines the
// re-import found, and the profile values of section "ImageImporter". The dialog, the table
// writers and the re-import all read and fill this one state.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tools/images/MemoryImage.h"

namespace qor {
class SettingsStore;
}

namespace qor::tools {

enum class ImporterMode {
    Pictures = 0,
    // A font whose glyph table was found but not completely read: nothing can be embedded.
    FontIncomplete = 1,
    Font = 2,
};

// A label of the glyph data; glyphs that share data share their label.
struct GlyphLabel {
    std::string name;
    // The first glyph that uses the label.
    int owner = 0;
    // Byte offset of the data in the glyph area; -1 until known.
    int offset = -1;
    bool emitted = false;
};

struct GlyphEntry {
    GlyphLabel* label = nullptr;
    // Owned by the importer's image list.
    MemoryImage* image = nullptr;
    // The glyph uses the data of the label's owner, whose entry is the one that counts.
    bool shared = false;
    // The low byte of the glyph's width word; image previews change it through the image.
    int pixelWidth = 0;
    // The high byte of the width word.
    int extent = 0;
    int firstInkRow = 0;
    int inkRows = 0;
};

constexpr int GlyphTableSize = 128;

struct FontValues {
    int height = 0;
    int ascent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int first = 0;
    int last = 0;
};

// The source lines the font re-import found; -1 until found.
struct FontSourceLines {
    int label = -1;
    int header = -1;
    int indexStart = -1;
    int dataStart = -1;
    int end = -1;
};

// The profile values of section "ImageImporter".
struct ImporterSettings {
    static constexpr const char* Section = "ImageImporter";
    bool inverted = false;
    int threshold = 128;
    int zoom = 2;
    int fontZoom = 2;
    std::string fontPreviewText = "Click to change preview";
    std::string lastFile;

    // Out-of-range numbers come back clamped to the controls' ranges.
    static ImporterSettings Read(const SettingsStore& profile);
};

class ImporterState {
public:
    ImporterState() = default;
    ImporterState(const ImporterState&) = delete;
    ImporterState& operator=(const ImporterState&) = delete;

    ImporterMode mode = ImporterMode::Pictures;
    bool cSyntax = false;
    FontValues font;
    std::string fontLabel;
    FontSourceLines lines;

    const std::vector<std::unique_ptr<MemoryImage>>& Images() const { return images_; }
    MemoryImage* AddImage(std::unique_ptr<MemoryImage> image);
    void ClearImages();

    std::array<GlyphEntry, GlyphTableSize>& Glyphs() { return glyphs_; }
    const std::array<GlyphEntry, GlyphTableSize>& Glyphs() const { return glyphs_; }
    // The entry whose data a character's glyph uses: the label owner's for a shared glyph.
    const GlyphEntry& CountingEntry(int code) const;
    // The character whose image shows a character's glyph: the label owner for a shared one.
    int OwnerCode(int code) const;

    // Source lines back to -1 and every glyph entry cleared (labels stay until ClearLabels).
    void ResetFont();
    void ClearLabels();
    // The label of that name, made when there is none; a positive owner or offset replaces the
    // stored one.
    GlyphLabel& AddLabel(const std::string& name, int owner, int offset);
    GlyphLabel* FindLabel(const std::string& name);
    GlyphLabel* FindLabelAtOffset(int offset);
    const std::vector<std::unique_ptr<GlyphLabel>>& Labels() const { return labels_; }

private:
    std::vector<std::unique_ptr<MemoryImage>> images_;
    std::array<GlyphEntry, GlyphTableSize> glyphs_{};
    std::vector<std::unique_ptr<GlyphLabel>> labels_;
};

} // namespace qor::tools
