// The code image of an absolute assembly, and beside it which cells the run wrote: cell 0
// holds the image marker and the cells after it the header with the code size pass 1 counted.
// A second write to a cell is a warning (the later word wins).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class CAsm16;

class KyvCodeImage {
public:
    explicit KyvCodeImage(CAsm16& assembler);

    // Empty until the first run.
    const std::vector<uint32_t>& Words() const { return words_; }
    // UnknownValue where the run wrote nothing; DS marks the cells it reserves.
    std::vector<uint32_t>& Written() { return written_; }

    // The start of a run: nothing written but the marker word.
    void Reset();
    // The end of a run: the code cells keep their low 16 bits only.
    void TrimCode(size_t end);
    // After pass 1: the header takes the code size.
    void WriteHeader();
    // Word output of pass 2: object records inside an area, the image outside one.
    void Emit(int32_t wordAddress, uint32_t value, const std::string& expressionText, uint32_t flags);
    // A word of an included image; true when the image held one there already.
    bool Place(uint32_t address, uint32_t word);

private:
    void Write(int32_t wordAddress, uint32_t value);
    [[gnu::cold, gnu::noinline]] void ReportOutside(uint32_t address);
    [[gnu::noinline]] void ReportOverlap(uint32_t address);

    CAsm16& a_;
    std::vector<uint32_t> words_;
    std::vector<uint32_t> written_;
};

} // namespace qor
