// Turns the listings of the linked modules, one after the other, into the lines of the linked
// listing: every address relocated to where the linker put the module's areas, every code
// field replaced by the word the image holds there, and (address, listing line) recorded for
// each code word of the Kyv program and of every Wyx program embedded in it. The label of a
// line that the map knows anchors the module: its address must agree with the map's.
#pragma once
#include "buildsys/LineTables.h"
#include "debug/listing/LinkMap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class BuildLog;
class ProgramImage;
class PromptIf;

class LinkedListingWriter {
public:
    // Out-of-sync symbols and unreadable compressed blocks are shown in message boxes; what the
    // step cannot list goes to the log as error lines.
    LinkedListingWriter(const ProgramImage& image, LinkMap& map, PromptIf& prompt, BuildLog& log);

    // Appends the module's listing (its first line, the header, is left out). Out-of-sync
    // symbols are appended to error, each line ended by CR LF. False when no label of the
    // listing matched a map symbol and no "org" stood in it: then nothing anchors its addresses.
    bool ConvertModuleListing(const std::vector<std::string>& listing, LinkMapModule& module,
                              const std::string& listingPath, std::string& error);

    // The linked listing so far; its line numbers (from 0) are those of the tables.
    const std::vector<std::string>& Lines() const { return lines_; }
    const ListingTables& Tables() const { return tables_; }

private:
    struct Source {
        const std::vector<std::string>& lines;
        const std::string& path;
    };

    // Lists the Wyx lines that follow the statement at `index` (which moves to the last of
    // them) and advances the Kyv address past the program's image.
    void EmbedWyxListing(const std::string& fileOperand, const std::string& nameOperand, int32_t& kyvAddress,
                         const Source& source, size_t& index, bool deflated);
    // The Wyx instruction at the Wyx address of a program whose image starts at kyvAddress;
    // false when those three bytes lie outside the image.
    bool WyxInstructionAt(int32_t kyvAddress, int32_t wyxAddress, uint32_t& instruction) const;
    // The length in bytes of the compressed block at the address; 0 when there is no complete
    // block inside the image.
    uint32_t DeflatedLength(int32_t kyvAddress) const;
    // An "!E" line naming the listing line (index from 0).
    void ReportError(const Source& source, size_t index, const std::string& text);
    void Write(std::string line) { lines_.push_back(std::move(line)); }
    int32_t NextLine() const { return static_cast<int32_t>(lines_.size()); }

    const ProgramImage& image_;
    LinkMap& map_;
    PromptIf& prompt_;
    BuildLog& log_;
    std::vector<std::string> lines_;
    ListingTables tables_;
};

} // namespace qor
