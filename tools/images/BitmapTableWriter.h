// The bitmap tables that "Embed Sourcecode" writes for pictures, in assembler or C syntax: a
// head with the picture's size and centre, then one line per row from the top, 16 pixels to a
// word with the leftmost in bit 15. A 1 bit is a dark pixel (a bright one when inverted); bits
// beyond the picture's width are always 0.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace qor::tools {

class MemoryImage;
class MonoBitmap;

// Appends the table of one picture from its rendering. Imported pictures (brought back from
// source) are written without their comment lines and without PUBLIC.
void WriteBitmapTable(std::string& out, const MemoryImage& image, const MonoBitmap& rendering, bool cSyntax);

// The tables of every picture in order, each rendered with the threshold and inversion, two
// tables separated by an empty line.
std::string WriteBitmapTables(const std::vector<std::unique_ptr<MemoryImage>>& images, int threshold, bool inverted,
                              bool cSyntax);

// Word `group` of row `y` counted from the top of the rendering.
unsigned BitmapTableWord(const MonoBitmap& rendering, int y, int group);

} // namespace qor::tools
