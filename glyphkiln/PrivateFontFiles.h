// The font files added to Glyphkiln for this run. The font list names each by its family; a
// description of that family then draws the file's own face, never an installed face that
// shares its family name.
#pragma once
#include "glyphkiln/FontDescription.h"

#include <string>
#include <vector>

namespace qor::glyphkiln {

class PrivateFontFiles {
public:
    // Adds the file to the families the font list shows (AddPrivateFontFile); its family, or
    // empty and error says why.
    std::string Add(const std::string& path, std::string& error);
    // The file to draw the description from: of the files added for its family, the last whose
    // own face is as bold and as italic as asked, else the last added; empty when no file was
    // added for the family.
    std::string FileFor(const FontDescription& description) const;

private:
    struct File {
        std::string family;
        std::string path;
        bool bold = false;
        bool italic = false;
    };
    std::vector<File> files_;
};

} // namespace qor::glyphkiln
