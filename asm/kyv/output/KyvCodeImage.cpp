/*
 * Stores code words in a table of 0x80000 / 1024 = 512 page slots, with a written mark beside each
 * word. Reset has to come first, because it creates the slots that PageOf indexes; reads before it
 * find no page and give 0 or false. Readers go through FindPage, which makes no page, while
 * Reserve and Set go through PageOf, which does. The marks decide whether a write counts as a
 * second one, and the words alone feed the checksum.
 */
#include "asm/kyv/output/KyvCodeImage.h"

#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "common/Numbers.h"
#include "common/UnknownValue.h"

#include <algorithm>

namespace qor {

// A word of 0 is valid data, so the separate mark is what tells an untouched cell from one written
// with 0.
KyvCodeImage::Page::Page() {
    words.fill(0);
    written.fill(UnknownValue);
}

KyvCodeImage::~KyvCodeImage() = default;

const KyvCodeImage::Page* KyvCodeImage::FindPage(size_t cell) const {
    const size_t page = cell / PageCells;
    return page < pages_.size() ? pages_[page].get() : nullptr;
}

KyvCodeImage::Page& KyvCodeImage::PageOf(size_t cell) {
    // The index is not checked here, so callers pass a cell below Cells().
    std::unique_ptr<Page>& page = pages_[cell / PageCells];
    if (!page)
        page = std::make_unique<Page>();
    return *page;
}

uint32_t KyvCodeImage::Word(size_t cell) const {
    const Page* page = FindPage(cell);
    return page ? page->words[cell % PageCells] : 0;
}

bool KyvCodeImage::IsWritten(size_t cell) const {
    const Page* page = FindPage(cell);
    return page && page->written[cell % PageCells] != UnknownValue;
}

bool KyvCodeImage::Reserve(size_t cell) {
    Page& page = PageOf(cell);
    uint32_t& written = page.written[cell % PageCells];
    const bool before = written != UnknownValue;
    written = 0;
    return before;
}

bool KyvCodeImage::Set(size_t cell, uint32_t word, uint32_t written) {
    Page& page = PageOf(cell);
    const size_t at = cell % PageCells;
    const bool before = page.written[at] != UnknownValue;
    page.words[at] = word;
    page.written[at] = written;
    return before;
}

uint32_t KyvCodeImage::Checksum(size_t end) const {
    uint32_t sum = 0;
    for (size_t first = 0; first < std::min(end, Cells()); first += PageCells) {
        const Page* page = FindPage(first);
        if (!page)
            continue;
        // The last page may count in part: with end 1500 the first turn adds 1024 cells and the
        // second 1500 - 1024 = 476.
        const size_t count = std::min(PageCells, end - first);
        for (size_t i = 0; i < count; ++i)
            sum = (sum + page->words[i]) & 0xFFFF;
    }
    return sum;
}

void KyvCodeImage::Reset() {
    pages_.clear();
    pages_.resize(CodeCells / PageCells);
    Set(0, MarkerWord, MarkerWord);
}

void KyvCodeImage::TrimCode(size_t end) {
    for (size_t first = 0; first < std::min(end, Cells()); first += PageCells) {
        Page* page = pages_[first / PageCells].get();
        if (!page)
            continue;
        const size_t count = std::min(PageCells, end - first);
        // Write stores 16 bits already, but Place and the one-word header keep the full value
        // until here. The marks stay as they are.
        for (size_t i = 0; i < count; ++i)
            page->words[i] &= 0xFFFF;
    }
}

// With mask bit 0x10 a size of 0x12345 gives 0x2345 in cell 1, 1 in cell 2 and the cap 0xE000 in
// cell 3.
void KyvCodeImage::WriteHeader(uint32_t size, uint32_t classMask) {
    if (classMask & 0x10) {
        Set(1, size & 0xFFFF, size & 0xFFFF);
        Set(2, size >> 16, size >> 16);
        Set(3, std::min<uint32_t>(size, 0xE000), std::min<uint32_t>(size, 0xE000));
    } else {
        Set(1, size, size);
    }
}

// The messages of a word are composed apart from its write: every word passes there, and the
// write needs none of what composing a message does.
void KyvCodeImage::ReportOutside(const KyvSourceLocation& at, uint32_t address) {
    reports_.Error(at, "Word address " + HexString8(address) + " outside the code image");
}

void KyvCodeImage::ReportOverlap(const KyvSourceLocation& at, uint32_t address) {
    // Views of the literals: a long run warns for every word it places again, and measuring the
    // text each time would be part of that cost.
    using namespace std::string_view_literals;
    reports_.Warning(at, address > 1 ? "Data overlap"sv : ".bin header overlap"sv, 1);
}

// Stores the word unmasked and reports nothing: the caller learns of an overlap from the result.
bool KyvCodeImage::Place(uint32_t address, uint32_t word) {
    return Set(address, word, word);
}

} // namespace qor
