// The comment block that opens every export: whose tool made the file, with which version, for
// which controller and from which configuration.
#include "portscribe/ConfigRecord.h"
#include "portscribe/DescriptorTable.h"
#include "portscribe/DescriptorTableText.h"

#include <string>

namespace qor::portscribe {
namespace {

// A doubled backslash prints as one, so rows containing them look wider here than in the export.
constexpr const char* Logo[] = {
    " _  _  ____  __    _  _   __  ",    "( )/ )( ___)(  )  ( \\/ ) /  \\ ", " )  (  )__)  )(__  \\  / ( () )",
    "(_)\\_)(____)(____)  \\/   \\__/ ", "      USB audio silicon        ",
};

} // namespace

void WriteBanner(TextBuffer& text, const DescriptorSet& set, std::string_view prefix, std::string_view version,
                 std::string_view configurationName) {
    // A string_view need not end in a zero, which %s requires, so the prefix is copied; the
    // content is printed with an explicit length for the same reason.
    const std::string p(prefix);
    const auto line = [&](std::string_view content) {
        text.Print("%s%.*s\n", p.c_str(), static_cast<int>(content.size()), content.data());
    };
    line("");
    line("");
    for (const char* logoLine : Logo)
        line(logoLine);
    line("");
    line(" Kelvo Audio Silicon");
    line(std::string(78, '_'));
    line("");
    line(" QORxxxx based product");
    line(std::string(44, '-'));
    line(" Generated file: edit the configuration, not this text.");
    line(std::string(44, '-'));
    // A line feed inside the version would start a line without the prefix and so outside the
    // comment; CommentText turns it into '?'.
    text.Print("%s USB Descriptor created with Portscribe V%s\n%s\n", p.c_str(), CommentText(version).c_str(),
               p.c_str());
    // A chip without a display name gets no line.
    if (const char* chip = ChipDisplayName(set.ChipId()); chip != nullptr)
        text.Print("%s Target-Chip: %s\n", p.c_str(), chip);
    line("");
    // The closing prefix line belongs to the same print, so it disappears together with an empty
    // name.
    if (!configurationName.empty())
        text.Print("%s Configuration: %s\n%s\n", p.c_str(), CommentText(configurationName).c_str(), p.c_str());
}

} // namespace qor::portscribe
