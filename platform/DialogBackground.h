// The one background colour of all dialogs, panes and tab strips, following the visual theme:
// chosen lazily from the theme's palette when something first paints, kept until the theme
// changes and the frame calls Reset, then chosen again at the next paint. Themes whose dialogs
// use a system colour read it at the moment of the choice.
#pragma once
#include <cstdint>

namespace qor {

// The system's colours as 0x00BBGGRR values.
class SystemColoursIf {
public:
    virtual ~SystemColoursIf() = default;
    virtual uint32_t WindowColour() const = 0;
    virtual uint32_t FaceColour() const = 0;
};

class DialogBackground {
public:
    // The colour's value while none is chosen.
    static constexpr uint32_t NotChosen = 0xFFFFFFFF;

    explicit DialogBackground(const SystemColoursIf& system) : system_(system) {}

    // The theme in force ("visualstyle", 0 to 9); it decides the colour at the next choice.
    void SetVisualStyle(int visualStyle) { visualStyle_ = visualStyle; }

    // Chooses the colour when none is chosen and returns it; `newlyChosen` tells whether this
    // call chose it.
    uint32_t Colour(bool* newlyChosen = nullptr);

    void Reset() { colour_ = NotChosen; }

private:
    const SystemColoursIf& system_;
    int visualStyle_ = 7;
    uint32_t colour_ = NotChosen;
};

} // namespace qor
