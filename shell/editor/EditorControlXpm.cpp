/*
 * Builds small XPM images as text lines in memory, including the two tag pictures. Start lays out
 * the header, colour lines and blank pixel rows, and must come before SetColour and Paint, which
 * overwrite those lines in place. LinePointers then exposes the lines as C strings.
 */
#include "shell/editor/EditorControlXpm.h"

#include <cstdio>

namespace qor {
namespace {

std::string ColourLine(char key, std::uint32_t colour) {
    const unsigned red = colour & 0xFF;
    const unsigned green = (colour >> 8) & 0xFF;
    const unsigned blue = (colour >> 16) & 0xFF;
    char line[32];
    // Input has red in the low byte while XPM text wants it first, so 0x00FFFF becomes "#FFFF00".
    std::snprintf(line, sizeof line, "%c c #%06X", key, (red << 16) | (green << 8) | blue);
    return line;
}

const std::vector<std::string_view> TagARows = {
    "   #####        ", "   #yyy#        ", "  ##yyy## bbbb  ", "  #yy#yy# bbbbb ", "  #yy#yy# bbbbbb",
    " ##yy#yy##bbbbb ", " #yyyyyyy#bbbb  ", "##yy###yy##     ", "#yy## ##yy#     ", "####   ####     ",
};

const std::vector<std::string_view> TagBRows = {
    "########        ", "#yyyyyy##       ", "#yy###yy# bbbb  ", "#yy###yy# bbbbb ", "#yyyyyy## bbbbbb",
    "#yy###yy# bbbbb ", "#yy###yy# bbbb  ", "#yy###yy#       ", "#yyyyyy##       ", "########        ",
};

} // namespace

void XpmImageText::Start(unsigned width, unsigned height, unsigned colours) {
    lines_.clear();
    width_ = width;
    height_ = height;
    colours_ = colours;
    char header[64];
    std::snprintf(header, sizeof header, "%u %u %u %u", width, height, colours + 1, 1u);
    lines_.emplace_back(header);
    lines_.emplace_back("  c None");
    for (unsigned i = 0; i < colours; ++i)
        lines_.push_back(ColourLine(static_cast<char>('a' + i), 0));
    for (unsigned y = 0; y < height; ++y)
        lines_.emplace_back(width, ' ');
}

void XpmImageText::SetColour(unsigned index, char key, std::uint32_t colour) {
    if (index < colours_)
        lines_[2 + index] = ColourLine(key, colour);
}

// Parts of the block outside the image are clipped, and spaces leave the pixel beneath unchanged.
// A translate table is indexed by the unsigned byte, so it must cover each character in the block.
void XpmImageText::Paint(int column, int row, const std::vector<std::string_view>& block, const char* translate) {
    const std::size_t firstRow = 2 + colours_;
    for (std::size_t r = 0; r < block.size(); ++r) {
        const long long y = static_cast<long long>(row) + static_cast<long long>(r);
        if (y < 0 || y >= static_cast<long long>(height_))
            continue;
        std::string& pixels = lines_[firstRow + static_cast<std::size_t>(y)];
        for (std::size_t c = 0; c < block[r].size(); ++c) {
            const long long x = static_cast<long long>(column) + static_cast<long long>(c);
            if (x < 0 || x >= static_cast<long long>(width_))
                continue;
            char pixel = block[r][c];
            if (translate)
                pixel = translate[static_cast<unsigned char>(pixel)];
            if (pixel != ' ')
                pixels[static_cast<std::size_t>(x)] = pixel;
        }
    }
}

void XpmImageText::Free() {
    lines_.clear();
    width_ = height_ = colours_ = 0;
}

// The pointers refer to strings owned by this object and are valid only until its lines change or
// it is destroyed.
std::vector<const char*> XpmImageText::LinePointers() const {
    std::vector<const char*> pointers;
    pointers.reserve(lines_.size());
    for (const std::string& line : lines_)
        pointers.push_back(line.c_str());
    return pointers;
}

XpmImageText MakeTagImage(bool tagB) {
    XpmImageText image;
    image.Start(16, 16, 3);
    image.SetColour(0, '#', 0x000000);
    image.SetColour(1, 'y', 0x00FFFF); // yellow, as 0x00BBGGRR
    image.SetColour(2, 'b', 0xFF0000); // blue
    // Ten rows starting at row 3 leave three blank rows above and three below.
    image.Paint(0, 3, tagB ? TagBRows : TagARows);
    return image;
}

} // namespace qor
