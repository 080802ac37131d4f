// The code image of an absolute assembly, and beside it which cells the run wrote: cell 0
// holds the image marker and the cells after it the header with the code size pass 1 counted.
// A second write to a cell is a warning (the later word wins).
//
// The image spans the whole 512K-word code space, but a source fills a few pages of it: cells
// live in pages made on their first write, so that a small assembly neither fills nor touches
// 4 MB (which once was most of a small source's cost, in the process's start-up above all).
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "common/UnknownValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qor {

class KyvDiagnosticSink;

class KyvCodeImage {
public:
    // The code space in words, and the word cell 0 holds.
    static constexpr size_t CodeCells = KyvWordEmitter::CodeSpaceWords;
    static constexpr uint32_t MarkerWord = 0x4B45;

    // Writes outside the image and second writes are reported to reports, at the location of
    // the statement whose word it is.
    explicit KyvCodeImage(KyvDiagnosticSink& reports) : reports_(reports) {}
    ~KyvCodeImage();

    // 0 until the first run, then every cell of the code space.
    size_t Cells() const { return pages_.empty() ? 0 : CodeCells; }
    // 0 where the run wrote nothing.
    uint32_t Word(size_t cell) const;
    // Whether the run wrote the cell or reserved it with DS.
    bool IsWritten(size_t cell) const;
    // DS: the cell counts as written from now on (its word stays as it was); true when it was
    // written already.
    bool Reserve(size_t cell);
    // The 16-bit sum of the words of the cells below end.
    uint32_t Checksum(size_t end) const;

    // The start of a run: nothing written but the marker word.
    void Reset();
    // The end of a run: the code cells keep their low 16 bits only.
    void TrimCode(size_t end);
    // After pass 1: the header takes the code size pass 1 counted, in the form of the chip
    // class (the extended classes keep a 32-bit size and the size of the first part).
    void WriteHeader(uint32_t codeSize, uint32_t classMask);
    // A word of pass 2 at its address; reported when the address is outside the image or
    // written already. Inline: every word of the run passes here, and the write is a few
    // instructions when no message is due.
    void Write(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value) {
        // Compared unsigned, so that a negative location is refused like one beyond the image.
        const uint32_t address = static_cast<uint32_t>(wordAddress);
        if (address >= Cells()) {
            ReportOutside(at, address);
            return;
        }
        // Every call here is the last thing done, so that the write keeps nothing across one.
        Page* page = pages_[address / PageCells].get();
        if (!page) {
            Set(address, value & 0xFFFF, value & 0xFFFF);
            return;
        }
        uint32_t& written = page->written[address % PageCells];
        const bool before = written != UnknownValue;
        page->words[address % PageCells] = value & 0xFFFF;
        written = value & 0xFFFF;
        if (before)
            ReportOverlap(at, address);
    }
    // A word of an included image; true when the image held one there already.
    bool Place(uint32_t address, uint32_t word);

private:
    // 8 KB of words and marks a page: the header's page is all an empty source needs, and a
    // source's last page is mostly unused.
    static constexpr size_t PageCells = 1024;
    struct Page {
        std::array<uint32_t, PageCells> words;
        std::array<uint32_t, PageCells> written; // UnknownValue where nothing was written
        Page();
    };

    // The page of the cell, made on demand.
    Page& PageOf(size_t cell);
    const Page* FindPage(size_t cell) const;
    // Sets the cell's word and its written mark; true when it was written before.
    bool Set(size_t cell, uint32_t word, uint32_t written);
    [[gnu::cold, gnu::noinline]] void ReportOutside(const KyvSourceLocation& at, uint32_t address);
    [[gnu::noinline]] void ReportOverlap(const KyvSourceLocation& at, uint32_t address);

    KyvDiagnosticSink& reports_;
    std::vector<std::unique_ptr<Page>> pages_; // empty until the first run
};

} // namespace qor
