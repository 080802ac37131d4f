// glyphkiln-export: writes the font table of one font, size and character selection, the same
// table Glyphkiln exports, for scripts and tests.
#include "cli/StandardOutput.h"
#include "glyphkiln/CharacterSelection.h"
#include "glyphkiln/FontTableExport.h"
#include "glyphkiln/FreeTypeRasterFont.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

namespace {

using namespace qor::glyphkiln;

constexpr const char* Usage =
    "usage: glyphkiln-export --font FAMILY|FILE --size PT [--bold] [--italic] [--symbol]\n"
    "                        --pattern PATTERN -o FILE\n"
    "Renders the selected characters of a font and writes them as a font table (assembler\n"
    "source, CR LF lines) to FILE. Exit status: 0 written, 1 failed (nothing written),\n"
    "2 bad usage or input.\n"
    "\n"
    "options:\n"
    "  --font FAMILY|FILE  an installed font family, or a font file: the face in the file is\n"
    "                      the one drawn\n"
    "  --size PT           the point size (sized at 96 dpi, as FreeType sizes it)\n"
    "  --bold, --italic    the bold or italic face; synthesised when the family or the file\n"
    "                      has none\n"
    "  --symbol            the symbol character set instead of windows-1252\n"
    "  --pattern PATTERN   the characters: single characters and ranges a..b, with \\\\, \\n, \\t\n"
    "                      and \\xHH escapes; \"*\" is 0x20..0xFF\n"
    "  -o FILE             the table to write\n"
    "  -h, --help          this text\n";

// Returns the status for bad usage, so that a caller can report and leave in one statement.
int UsageError(const std::string& message) {
    std::cerr << "glyphkiln-export: " << message << "\n" << Usage;
    return 2;
}

int Failure(const std::string& message, int status) {
    std::cerr << "glyphkiln-export: " << message << "\n";
    return status;
}

// Checks the arguments completely before it touches a font, then opens the font and exports. The
// result is the exit status; reasons go to standard error.
int Run(int argc, char** argv) {
    std::string font;
    std::string size;
    std::string pattern;
    std::string output;
    // Tells an empty pattern from none at all: an empty one passes the check for missing options
    // and is judged by what it selects, while an empty font, size or output counts as missing.
    bool havePattern = false;
    FontDescription description;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. Any text is accepted, even one that begins with a dash.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (argument == "-h" || argument == "--help") {
            std::cout << Usage;
            return 0;
        }
        if (argument == "--bold") {
            description.weight = 700;
        } else if (argument == "--italic") {
            description.italic = true;
        } else if (argument == "--symbol") {
            description.characterSet = FontCharacterSet::Symbol;
        } else if (argument == "--font" || argument == "--size" || argument == "--pattern" || argument == "-o") {
            // The text is assigned, not appended, so the last of a repeated option counts.
            std::string& into = argument == "--font"   ? font
                                : argument == "--size" ? size
                                : argument == "-o"     ? output
                                                       : pattern;
            if (!value(into)) {
                return UsageError(argument + " needs a value");
            }
            havePattern = havePattern || argument == "--pattern";
        } else {
            return UsageError("unknown argument " + argument);
        }
    }
    if (font.empty() || size.empty() || !havePattern || output.empty()) {
        return UsageError("--font, --size, --pattern and -o are all needed");
    }
    char* end = nullptr;
    // The whole text must be the number: 12pt stops at the p and is refused. A number too large
    // for long comes back as the largest long, which the upper limit refuses too.
    const long points = std::strtol(size.c_str(), &end, 10);
    if (*end != '\0' || points <= 0 || points > 10000) {
        return UsageError("the size must be a whole number of points from 1 to 10000");
    }
    description.pointSize = static_cast<int>(points);
    const CharacterSelection selection = ParseCharacterPattern(pattern);
    if (selection.count == 0) {
        return UsageError("the pattern selects no character");
    }

    std::string error;
    std::error_code ignored;
    description.faceName = font;
    // With the error code a path that cannot be examined throws nothing; it counts as no file, and
    // the text is then tried as a family name.
    if (std::filesystem::is_regular_file(font, ignored)) {
        // For a file the family name is read from the file itself, and fontFile records which file
        // to draw from. An empty name means the file could not be used.
        description.faceName = FontFileFamily(font, error);
        description.fontFile = font;
        if (description.faceName.empty()) {
            return Failure(error, 2);
        }
    }
    const std::unique_ptr<FreeTypeRasterFont> rasterFont = FreeTypeRasterFont::Open(description, error);
    if (!rasterFont) {
        return Failure(error, 2);
    }
    const ExportFontOutcome outcome = ExportFont(*rasterFont, output, description, selection);
    // A font that cannot be opened is bad input, status 2; a failed export is status 1.
    if (outcome.result != ExportFontResult::Written) {
        return Failure(outcome.reason, 1);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // If the help text does not reach standard output, status 0 becomes 1; a status 2 is kept.
    return qor::cli::ExitStatusAfterOutput("glyphkiln-export", Run(argc, argv));
}
