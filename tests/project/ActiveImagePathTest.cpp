// The current configuration's image path, read from the project file's text alone.
#include "project/ActiveImagePath.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

ProjectFileText Text(std::vector<std::string> lines) {
    return ProjectFileText(std::move(lines));
}

// Each case is read as the text of /p/radio.dcp, so relative folders start from /p. An empty
// result means that no image path could be formed.
TEST(ActiveImagePath, CurrentConfigurationOnly) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* image;
    };
    // The target folder is taken from the project's folder and the image from the target folder:
    // "..\out" leads from /p to /out, and "..\img\a.hex" from there to /img/a.hex. In the first
    // case Release comes before Debug, so taking the first configuration would give /p/rel/r.hex.
    // An image line without a target folder is not enough and gives an empty path.
    const Case cases[] = {
        {"target folder and image",
         {"[CURRENTCONFIG]", "Debug", "[NAME]", "radio", "[CONFIG]", "Release", "[TARGETDIR]", "rel\\", "[HEX]",
          "r.hex", "[CONFIGEND]", "[CONFIG]", "Debug", "[TARGETDIR]", "out\\dbg\\", "[HEX]", "d.hex", "[CONFIGEND]",
          "[END]"},
         "/p/out/dbg/d.hex"},
        {"an empty image line names the project",
         {"[CURRENTCONFIG]", "<default>", "[NAME]", "radio", "[CONFIG]", "<default>", "[TARGETDIR]", "build\\", "[HEX]",
          "", "[CONFIGEND]"},
         "/p/build/radio.hex"},
        {"the image may lie elsewhere",
         {"[CURRENTCONFIG]", "<default>", "[CONFIG]", "<default>", "[TARGETDIR]", "..\\out", "[HEX]", "..\\img\\a.hex",
          "[CONFIGEND]"},
         "/img/a.hex"},
        {"no target folder",
         {"[CURRENTCONFIG]", "<default>", "[CONFIG]", "<default>", "[HEX]", "a.hex", "[CONFIGEND]"},
         ""},
        {"no such configuration",
         {"[CURRENTCONFIG]", "Gone", "[CONFIG]", "<default>", "[TARGETDIR]", "b\\", "[CONFIGEND]"},
         ""},
        {"no current configuration", {"[NAME]", "radio"}, ""},
    };
    for (const Case& c : cases) {
        // All cases share one expectation, so the trace is what names the failing case.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ActiveImagePath(Text(c.lines), "/p/radio.dcp"), c.image);
    }
}

} // namespace
} // namespace qor
