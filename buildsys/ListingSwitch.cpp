// Source/listing switching over the project's symbol directories.
#include "buildsys/ListingSwitch.h"

#include "buildsys/BuildFileList.h"
#include "buildsys/SourceLineReader.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "project/ProjectFileList.h"

namespace qor {

namespace {

// Carries a position between an assembler source and its listing, in either direction, by asking
// the symbol directory attached to the source's project entry. Going to the listing, the entry is
// found by path, the directory gives the statement's line, and a build message opened at that same
// spot can move the result down to the message itself. Going back, the project files are searched
// for the one whose output path matches the listing. An entry without such a directory counts as
// not assembled, so the directory may be null and callers test it.
const ProgramSymbolDirectory* DirectoryOf(const ProjectFileEntry& entry) {
    const auto* symbols = dynamic_cast<const BuildFileSymbols*>(entry.symbols.get());
    return symbols != nullptr ? &symbols->directory : nullptr;
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && StrEqualNoCase(text.substr(text.size() - end.size()), end);
}

bool IsMessageLine(std::string_view line) {
    return line.starts_with('!') || line.starts_with(">!");
}

} // namespace

bool ListingSwitch::IsFileAssembled(const std::string& path) const {
    size_t at = files_.Find(path);
    if (at == files_.End())
        return false;
    const ProgramSymbolDirectory* directory = DirectoryOf(files_[at]);
    return directory != nullptr && directory->HasModules();
}

int32_t ListingSwitch::FindListingLine(const std::string& path, int32_t line, std::string& listingPath) const {
    size_t at = files_.Find(path);
    if (at == files_.End())
        return -1;
    const ProjectFileEntry& entry = files_[at];
    std::string fileName = entry.GetFileName();
    if (!EndsWithNoCase(fileName, ".s"))
        return -1;
    // The two characters of ".s" give way to ".lis", so "boot.s" becomes "boot.lis" in the output
    // folder. The path is set before the line is looked up, so the caller gets it even when the
    // result is -1.
    listingPath = OutputPathFor(outputFolder_, fileName.substr(0, fileName.size() - 2) + ".lis");
    const ProgramSymbolDirectory* directory = DirectoryOf(entry);
    int32_t result = directory != nullptr ? directory->LineIndexOf(path, line, false) : -1;
    if (result < 0 || locatedLine_ != line || locatedPath_.empty() || !IsSameProjectPath(locatedPath_, path))
        return result;
    // The user came from a build message to this line: the assembler's message stands behind
    // the statement's listing lines, before the empty line that ends them.
    SourceLineReader listing(documents_);
    if (!listing.Open(listingPath))
        return result;
    for (size_t index = static_cast<size_t>(result); index < listing.LineCount(); ++index) {
        std::string text = listing.GetLine(index);
        if (text.find_first_not_of(" \t\r") == std::string::npos)
            break;
        if (IsMessageLine(text))
            return static_cast<int32_t>(index);
    }
    return result;
}

std::string ListingSwitch::FindSourceLine(const std::string& listingPath, int32_t listingLine,
                                          int32_t& sourceLine) const {
    if (listingPath.size() < 4 || !EndsWithNoCase(listingPath, ".lis"))
        return {};
    std::string wanted = PathToFileSystem(listingPath.substr(0, listingPath.size() - 4) + ".s");
    for (size_t at = 0; at < files_.Size(); ++at) {
        const ProjectFileEntry& entry = files_[at];
        // Both sides are output paths ending in ".s", put through the same conversion and compared
        // ignoring case.
        if (entry.ignored || !StrEqualNoCase(PathToFileSystem(OutputPathFor(outputFolder_, entry.path)), wanted))
            continue;
        const ProgramSymbolDirectory* directory = DirectoryOf(entry);
        // The first matching entry decides: if it was not assembled, later entries are not tried
        // and sourceLine stays as the caller set it.
        if (directory == nullptr)
            return {};
        std::string source;
        directory->SourceLineAt(source, listingLine, sourceLine, false);
        return source;
    }
    return {};
}

} // namespace qor
