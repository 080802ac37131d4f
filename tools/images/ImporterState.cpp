/*
 * Reads the profile values and keeps the importer's pictures, glyph entries and labels together.
 * The lists own the pictures and labels, while the glyph entries only point at them, so clearing a
 * list first nulls the entries' pointers to it. ResetFont works the other way round: it drops the
 * entries' links and leaves both lists as they are.
 */
#include "tools/images/ImporterState.h"

#include <algorithm>

#include "platform/SettingsStore.h"

namespace qor::tools {

ImporterSettings ImporterSettings::Read(const SettingsStore& profile) {
    ImporterSettings s;
    // Exactly 1 counts as on; a stored 2 or -1 reads as false.
    s.inverted = profile.GetInt(Section, "Inverted", 0) == 1;
    s.threshold = std::clamp(profile.GetInt(Section, "Threshold", 128), 0, 255);
    s.zoom = std::clamp(profile.GetInt(Section, "Zoom", 2), 1, 16);
    s.fontZoom = std::clamp(profile.GetInt(Section, "FontZoom", 2), 1, 16);
    s.fontPreviewText = profile.GetString(Section, "FontPreviewText", s.fontPreviewText);
    s.lastFile = profile.GetString(Section, "LastFile", "");
    return s;
}

MemoryImage* ImporterState::AddImage(std::unique_ptr<MemoryImage> image) {
    // Growing the vector moves the owning pointers, not the pictures, so the returned pointer
    // holds until ClearImages.
    images_.push_back(std::move(image));
    return images_.back().get();
}

void ImporterState::ClearImages() {
    for (GlyphEntry& entry : glyphs_)
        entry.image = nullptr;
    images_.clear();
}

const GlyphEntry& ImporterState::CountingEntry(int code) const {
    return glyphs_[static_cast<size_t>(OwnerCode(code))];
}

int ImporterState::OwnerCode(int code) const {
    // The code indexes the table directly, so it must be from 0 to 127.
    const GlyphEntry& entry = glyphs_[static_cast<size_t>(code)];
    // A shared entry without a label, or whose label's owner lies outside the table, counts as its
    // own. Only one step is taken: the owner's own shared flag is not looked at.
    if (entry.shared && entry.label && entry.label->owner >= 0 && entry.label->owner < GlyphTableSize)
        return entry.label->owner;
    return code;
}

void ImporterState::ResetFont() {
    lines = FontSourceLines{};
    glyphs_.fill(GlyphEntry{});
}

void ImporterState::ClearLabels() {
    for (GlyphEntry& entry : glyphs_)
        entry.label = nullptr;
    labels_.clear();
}

GlyphLabel& ImporterState::AddLabel(const std::string& name, int owner, int offset) {
    GlyphLabel* label = FindLabel(name);
    if (!label) {
        labels_.push_back(std::make_unique<GlyphLabel>());
        label = labels_.back().get();
        label->name = name;
        label->owner = owner;
        label->offset = offset;
        return *label;
    }
    if (owner > 0)
        label->owner = owner;
    if (offset > 0)
        label->offset = offset;
    return *label;
}

GlyphLabel* ImporterState::FindLabel(const std::string& name) {
    for (const auto& label : labels_)
        if (label->name == name)
            return label.get();
    return nullptr;
}

GlyphLabel* ImporterState::FindLabelAtOffset(int offset) {
    // The earliest made label wins when several have the same offset; asking for -1 finds the
    // first one whose offset is not known yet.
    for (const auto& label : labels_)
        if (label->offset == offset)
            return label.get();
    return nullptr;
}

} // namespace qor::tools
