// The in-memory text source of the scanners: one line per read, line numbers that belong to
// the line being scanned, and the optional upper-case mapping.
#include "common/YyInOut.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

class StringSource : public YyInOutStreamIf {
public:
    StringSource(std::string_view text, bool upperCase) { SetText(text, upperCase, 1); }
    bool Error(const std::string&) override { return true; }
    bool Fatal(const std::string&) override { return true; }
};

TEST(YyInOutStream, ReadsOneLineAtATime) {
    const std::string text = "ab\ncdé\r\n\nxyz";
    StringSource source(text, true);
    char buffer[8];
    struct Read {
        size_t maximum;
        std::string text;
        int line;
    };
    const Read reads[] = {{8, "AB\n", 1}, {2, "CD", 2},  {8, "\xC3\xA9\r\n", 2},
                          {8, "\n", 3},   {8, "XYZ", 4}, {8, "", 4}};
    for (const Read& r : reads) {
        size_t count = source.Read(buffer, r.maximum);
        EXPECT_EQ(std::string(buffer, count), r.text);
        EXPECT_EQ(source.LineNumber(), r.line);
    }
}

} // namespace
} // namespace qor
