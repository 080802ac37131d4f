// The listing queries: moving between code addresses, lines of the linked listing and source
// lines through the main frame's LineDatabase, which the debug-file loader fills (this object
// reads the line tables for it). One process-wide object answers the debugger, the source
// views and the build pane.
#pragma once
#include "debug/info/ListingTableReaderIf.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qor {

class DebugBarIf;
class DocumentsIf;
class LineDatabase;
class LocationChooserIf;
class SourceLineLookupIf;

// How a listing line was looked for.
enum class ListingLookup {
    Found = 0,
    None = 1,      // the source line has no code, or its code no listing line
    Cancelled = 2, // the user cancelled the choice among several locations
};

struct CStepServices {
    SourceLineLookupIf& sources;
    DebugBarIf& debugBar;
    LocationChooserIf& chooser;
    const DocumentsIf& documents;
};

class CStep : public ListingTableReaderIf {
public:
    CStep(LineDatabase& lines, const CStepServices& services) : lines_(lines), services_(services) {}

    // The linked listing of the program, which the source search compares with.
    void SetListingPath(std::string path) { listingPath_ = std::move(path); }
    // Where the reason goes when the line tables do not read (the debugger output).
    void SetDebugOutput(std::function<void(const std::string&)> output) { debugOutput_ = std::move(output); }

    bool ReadLineTables(const std::vector<std::string_view>& lines, size_t first, uint32_t count, uint32_t lastAddress,
                        uint32_t lastLine, LineDatabase& database) override;

    // The Kyv address of the listing line (isWyx false, moduleName untouched), else the address
    // in the first Wyx program that lists it (isWyx true, moduleName set), else -1.
    int32_t AddressOfListingLine(int32_t listingLine, bool& isWyx, std::string& moduleName);
    // The listing line of a Kyv address (empty module name) or of an address of the named Wyx
    // program (any case); -1 when it has none.
    int32_t ListingLineOfAddress(int32_t address, const std::string& moduleName) const;
    // The listing line of a source line's code. Several locations: the one of the program on
    // the selected Wyx core when a program is loaded there, else the user chooses. listingLine
    // is -1 unless Found.
    ListingLookup ListingLineOfSourceLine(int32_t& listingLine, const std::string& file, int32_t sourceLine);
    // Where "Toggle Source/Listing" goes from a source line.
    ListingLookup ListingLineForToggle(int32_t& listingLine, const std::string& file, int32_t sourceLine) {
        return ListingLineOfSourceLine(listingLine, file, sourceLine);
    }
    // The source file and line of the listing line's code; empty when it has none.
    std::string SourceOfListingLine(int32_t listingLine, int32_t& sourceLine, bool addressTable);
    // The source of the listing line, or of the nearest listing line with a source (below
    // first at equal distance), its line matched against the listing text; empty when none.
    std::string SourceNearListingLine(int32_t listingLine, int32_t& sourceLine);
    // The source line near expected = sourceLine + wanted - found whose text (without braces
    // and semicolons) stands in the listing line wanted: expected, then one below and above,
    // up to nine away. sourceLine when none does or a file cannot be read.
    int32_t MatchSourceLine(const std::string& file, const std::string& listing, int32_t sourceLine, int32_t found,
                            int32_t wanted) const;

private:
    LineDatabase& lines_;
    CStepServices services_;
    std::string listingPath_;
    std::function<void(const std::string&)> debugOutput_;
};

} // namespace qor
