// Where the Wyx programs of a stand-alone program lie, as the Wyx core control asks for them: a
// program symbol directory with a Kyv module and two Wyx programs, one of them spread over its
// own file and a file it includes, with a line listed under $NOLIST. Each program's positions
// are found by its name in any letter case, never in the Kyv program or in the other program at
// the same address; a step's start is found as any other address; only a program placed in the
// binary image has an image.
#include "debugviews/DebugBarWyxPositions.h"

#include "asm/object/ProgramSymbolDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

class StandaloneWyxPositionsTest : public ::testing::Test {
protected:
    StandaloneWyxPositionsTest() {
        // Listing lines 0-1: the Kyv program.
        ProgramModuleRef main = directory.AddModule("/p/main.s", 0, 0, false, false, "", -1, -1);
        main.AddListedLine(true, 3, 0x10);
        main.AddListedLine(true, 4, 0x11);
        // Lines 2-3: FILTER's own file, 4: the file it includes, 5: FILTER's file again, whose
        // code at 3 is listed nowhere.
        ProgramModuleRef filter = directory.AddModule("/p/filter.wyx", 2, 0, false, true, "FILTER", 0, 0);
        filter.AddListedLine(true, 1, 0);
        filter.AddListedLine(true, 2, 1);
        ProgramModuleRef coefficients = directory.AddModule("/p/coefs.inc", 4, 0, false, true, "FILTER", 0, 0);
        coefficients.AddListedLine(true, 7, 2);
        ProgramModuleRef tail = directory.AddModule("/p/filter.wyx", 5, 0, false, true, "FILTER", 0, 0);
        tail.AddListedLine(true, 4, -1);
        tail.AddAddressLine(true, 3, 5);
        EXPECT_TRUE(filter.SetWyxImage(0x200, 0x40));
        // Line 6: MIXER, not placed in the binary image (an assembly registers a Wyx module with
        // no image and places the image later).
        ProgramModuleRef mixer = directory.AddModule("/p/mixer.wyx", 6, 0, false, true, "Mixer", 0, 0);
        mixer.AddListedLine(true, 9, 0);
    }

    ProgramSymbolDirectory directory;
    StandaloneWyxPositions positions{directory};
};

TEST_F(StandaloneWyxPositionsTest, PositionOfAnAddress) {
    struct Case {
        const char* program;
        uint32_t address;
        int32_t lineIndex;
        const char* file;
        int32_t line;
    } const cases[] = {
        {"FILTER", 0, 2, "/p/filter.wyx", 1},
        {"filter", 1, 3, "/p/filter.wyx", 2},
        {"Filter", 2, 4, "/p/coefs.inc", 7},
        // Code under $NOLIST: its source line is known, its listing line is not.
        {"FILTER", 3, -1, "/p/filter.wyx", 5},
        {"MIXER", 0, 6, "/p/mixer.wyx", 9},
        // Past the code, a Kyv address, an unknown program, and the Kyv program itself.
        {"FILTER", 4, -1, "", -1},
        {"FILTER", 0x10, -1, "", -1},
        {"OTHER", 0, -1, "", -1},
        {"", 0x11, 1, "/p/main.s", 4},
    };
    for (const Case& c : cases) {
        for (const bool start : {false, true}) {
            SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.address) + (start ? " start" : ""));
            const wyx::WyxPosition position = positions.PositionOf(c.program, c.address, start);
            EXPECT_EQ(position.lineIndex, c.lineIndex);
            EXPECT_EQ(position.file, c.file);
            EXPECT_EQ(position.line, c.line);
        }
    }
}

TEST_F(StandaloneWyxPositionsTest, ImageOfAProgram) {
    struct Case {
        const char* program;
        bool found;
        int32_t offset;
        int32_t length;
    } const cases[] = {
        {"FILTER", true, 0x200, 0x40},
        {"Filter", true, 0x200, 0x40},
        {"MIXER", false, -7, -7},
        {"OTHER", false, -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        int32_t offset = -7, length = -7;
        EXPECT_EQ(positions.FindImage(c.program, offset, length), c.found);
        EXPECT_EQ(offset, c.offset);
        if (c.found) {
            EXPECT_EQ(length, c.length);
        }
    }
}

} // namespace
} // namespace qor
