// Marker images in XPM text, the form the editor control takes pixmap markers in, and the two
// tag images of the margin.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class XpmImageText {
public:
    // A blank image of `colours` colours besides "None": header, colour lines ('a', 'b', ...
    // all black until set) and rows of blanks.
    void Start(unsigned width, unsigned height, unsigned colours);
    // Colour i (0-based) drawn with `key`; `colour` is 0x00BBGGRR.
    void SetColour(unsigned index, char key, std::uint32_t colour);
    // Copies character rows into the image at (column, row), clipped to it; a blank leaves the
    // pixel as it was. `translate`, when given, maps each character first (256 entries).
    void Paint(int column, int row, const std::vector<std::string_view>& block, const char* translate = nullptr);
    void Free();

    const std::vector<std::string>& Lines() const { return lines_; }
    // Pointers to the lines, in the form the control's pixmap call takes.
    std::vector<const char*> LinePointers() const;

private:
    std::vector<std::string> lines_;
    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned colours_ = 0;
};

// The 16 x 16 images of the TAG A and TAG B markers.
XpmImageText MakeTagImage(bool tagB);

} // namespace qor
