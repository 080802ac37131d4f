// Where the passes hand what they produce: the code words pass 2 encodes, each with the statement
// it belongs to (where a problem placing it is reported), the address it goes to, the expression
// text it came from (the name of an external or relocatable symbol, for the object's relocation)
// and the relocation flags; the object records that follow from a word and the public and
// external names pass 1 declares; the code cells a DS reserves and the words of an included
// image; and the listing lines of its statements with the listing's switches. What becomes of
// them (a cell of the code image, an object record, a line of the listing) is the output's
// business, not the pass's.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/object/ProgramSymbolDirectory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class KyvWordEmitter {
public:
    // The code space in words: no word goes to an address at or above it.
    static constexpr size_t CodeSpaceWords = 0x80000;

    virtual ~KyvWordEmitter() = default;

    virtual void EmitWord(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value,
                          const std::string& expressionText, uint32_t flags) = 0;
    // The two records of a far address (its page and its word) are written as one pair.
    virtual void PairFarAddressRecords() = 0;
    // A line of an included program's object text, as it wrote it.
    virtual void AddObjectLine(const std::string& line) = 0;
    // The public names of the object with their area and value (pass 1 declares them), and its
    // external names.
    virtual void DeclarePublic(std::string_view name, int32_t areaIndex, int32_t value) = 0;
    virtual bool IsDeclaredPublic(std::string_view name) const = 0;
    virtual void DeclareExternal(std::string_view name) = 0;

    // The cells of the code image (words of CODE, then of XDATA), whether one of them is
    // written, and the reservation of one by a DS: true when it was reserved or written before.
    virtual size_t CodeCells() const = 0;
    virtual bool IsCellWritten(size_t cell) const = 0;
    virtual bool ReserveCell(size_t cell) = 0;
    // A word of an included image at its address; true when the image held one there already.
    virtual bool PlaceImageWord(uint32_t address, uint32_t word) = 0;

    // A statement line that pass 2 composed for the source line at `at` (at the code address, -1
    // for none), followed by the diagnostics of that line; a statement line without words (its
    // text after two tabs, or after the location and two tabs); the end of an open area at the
    // location.
    virtual void ListLine(const KyvSourceLocation& at, std::string_view text, int32_t address) = 0;
    virtual void ListText(const KyvSourceLocation& at, std::string_view text) = 0;
    virtual void ListTextAt(const KyvSourceLocation& at, int32_t location, std::string_view text) = 0;
    virtual void ListAreaEnd(const KyvSourceLocation& at, int32_t location) = 0;
    // The buffer the listing lines of a statement's words are composed in (WordListing), kept
    // from line to line; a line composed there is listed as a view of it.
    virtual std::string& ListingBuffer() = 0;
    // $NOLIST and $NOLIST MACRO, and the module of the program symbol directory that the lines
    // of a file are registered in (opened at the file's first line, `at`).
    virtual void SetListingOff(bool off) = 0;
    virtual void SetCompactMacros(bool compact) = 0;
    virtual void OpenListingModule(const KyvSourceLocation& at, const std::string& fileName) = 0;
    virtual const ProgramModuleRef& ListingModule() const = 0;
    // The lines listed so far: the listing line index of the next one.
    virtual int32_t ListingLineCount() const = 0;

protected:
    KyvWordEmitter() = default;
    KyvWordEmitter(const KyvWordEmitter&) = default;
    KyvWordEmitter& operator=(const KyvWordEmitter&) = default;
};

} // namespace qor
