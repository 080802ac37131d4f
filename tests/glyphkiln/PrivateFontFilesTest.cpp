// Font files added for the run: a description of their family names the file to draw, the one
// whose own style is the one asked for when several were added, and never an installed face.
#include "glyphkiln/PrivateFontFiles.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace qor::glyphkiln {
namespace {

const std::string Folder = "/usr/share/fonts/truetype/dejavu/";

FontDescription Asked(const std::string& family, bool bold, bool italic) {
    return FontDescription{family, FontCharacterSet::Ansi, 12, bold ? 700 : 0, italic};
}

TEST(PrivateFontFiles, TheFamilyDrawsTheFileAddedForIt) {
    PrivateFontFiles files;
    std::string error;
    EXPECT_EQ(files.FileFor(Asked("DejaVu Sans", false, false)), "") << "installed: fontconfig matches it";
    EXPECT_EQ(files.Add(Folder + "DejaVuSans-BoldOblique.ttf", error), "DejaVu Sans") << error;
    // The only file of the family, whatever style is asked: bold and italic are its own.
    EXPECT_EQ(files.FileFor(Asked("DejaVu Sans", false, false)), Folder + "DejaVuSans-BoldOblique.ttf");
    EXPECT_EQ(files.FileFor(Asked("dejavu sans", true, true)), Folder + "DejaVuSans-BoldOblique.ttf");
    EXPECT_EQ(files.Add(Folder + "DejaVuSans.ttf", error), "DejaVu Sans") << error;
    EXPECT_EQ(files.FileFor(Asked("DejaVu Sans", false, false)), Folder + "DejaVuSans.ttf");
    EXPECT_EQ(files.FileFor(Asked("DejaVu Sans", true, true)), Folder + "DejaVuSans-BoldOblique.ttf");
    EXPECT_EQ(files.FileFor(Asked("DejaVu Sans", true, false)), Folder + "DejaVuSans.ttf") << "the last added";
    EXPECT_EQ(files.FileFor(Asked("DejaVu Serif", false, false)), "");

    const std::string notAFont = qor::test::ScratchFolder() + "notes.ttf";
    std::ofstream(notAFont) << "not a font";
    EXPECT_EQ(files.Add(notAFont, error), "");
    EXPECT_NE(error.find("no font file"), std::string::npos) << error;
    EXPECT_EQ(files.FileFor(Asked("DejaVu Sans", false, false)), Folder + "DejaVuSans.ttf");
}

} // namespace
} // namespace qor::glyphkiln
