// Checking, while the Kyv core is halted, that the code and constant areas in the chip's memory
// still equal the application image: the ROM regions of the last link's map (the instances of
// the code-class area kinds), each read back over the link in pieces of at most 2048 words and
// compared word by word with the image. The "Verify ROM Regions" window shows the rows and the
// log this model produces; tests drive it headless.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class ITargetAccess;
class MapFileReader;
class ProgramImage;

struct RomRegion {
    std::string areaName; // "text", "const", ...
    int instance = 0;     // 0 to 7
    uint32_t start = 0;   // Kyv word address
    uint32_t size = 0;    // words

    // "text" for instance 0, "text1" for the next.
    std::string Name() const;
};

// The texts of one row of the region list.
struct RomRegionRow {
    std::string segment;
    std::string start; // 5 hex digits
    std::string end;   // start + size, 5 hex digits
    std::string size;  // 4 hex digits
    std::string progress;
};

// Where the verification reports to: the list's progress column and the log.
class FirmwareVerifyViewIf {
public:
    virtual ~FirmwareVerifyViewIf() = default;
    virtual void SetProgress(size_t row, const std::string& text) = 0;
    virtual void ClearLog() = 0;
    virtual void AddLogLine(const std::string& line) = 0;
};

class FirmwareVerification {
public:
    static constexpr uint32_t PieceWords = 2048;

    // The regions of the map in start order (equal starts keep the map's order of area kinds
    // and instances); instances of size 0 are left out.
    void Fill(const MapFileReader& map);
    const std::vector<RomRegion>& Regions() const { return regions_; }
    // The rows as the list shows them before a verification ("-" for progress).
    std::vector<RomRegionRow> Rows() const;

    // Reads every region back and compares it with the image; words outside the image are
    // expected as 0xFFFF. A difference logs "address [name]: Read xxxx expected yyyy"; a piece
    // whose read failed logs "address [name]: read failed" and counts as an error, never
    // compared with what an earlier piece left. Each region ends with "name: OK" or
    // "name: n Error(s)", shown in its progress column too. True when every region matched.
    bool Verify(ITargetAccess& target, const ProgramImage& image, FirmwareVerifyViewIf& view) const;

private:
    std::vector<RomRegion> regions_;
};

} // namespace qor
