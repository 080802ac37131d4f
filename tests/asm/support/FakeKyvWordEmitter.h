// A word emitter for a Kyv part tried without the output: it keeps what it is handed (the words by
// address, the object lines, the public and external names, the reserved cells, the listing lines)
// so that a test can read it, and places nothing.
#pragma once
#include "asm/kyv/front/KyvWordEmitter.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {

// Records the calls of a Kyv part in public containers, so a test drives the part and then looks
// at them. EmitWord and PlaceImageWord share one map of words, where a later word at an address
// replaces the earlier one. Reserved cells are a separate set: storing a word does not make
// IsCellWritten true, only ReserveCell does. The four listing calls append to one list in call
// order, and ListingLineCount is its length.
class FakeKyvWordEmitter : public KyvWordEmitter {
public:
    void EmitWord(const KyvSourceLocation&, int32_t wordAddress, uint32_t value, const std::string&,
                  uint32_t) override {
        words[wordAddress] = value;
    }
    void PairFarAddressRecords() override {}
    void AddObjectLine(const std::string& line) override { objectLines.push_back(line); }
    void DeclarePublic(std::string_view name, int32_t, int32_t) override { publics.emplace(name); }
    // The set is keyed by std::string without a transparent comparator, so the view is copied into
    // a string for the look-up.
    bool IsDeclaredPublic(std::string_view name) const override { return publics.contains(std::string(name)); }
    void DeclareExternal(std::string_view name) override { externals.emplace_back(name); }

    size_t CodeCells() const override { return CodeSpaceWords; }
    bool IsCellWritten(size_t cell) const override { return reserved.contains(cell); }
    // Gives true when the cell was already reserved: the first call for cell 5 inserts it and
    // returns false, a second one returns true.
    bool ReserveCell(size_t cell) override { return !reserved.insert(cell).second; }
    // Gives true when the address already held a word, even one that came from EmitWord; the new
    // word is stored either way.
    bool PlaceImageWord(uint32_t address, uint32_t word) override {
        return !words.insert_or_assign(static_cast<int32_t>(address), word).second;
    }

    void ListLine(const KyvSourceLocation&, std::string_view text, int32_t) override { listing.emplace_back(text); }
    void ListText(const KyvSourceLocation&, std::string_view text) override { listing.emplace_back(text); }
    void ListTextAt(const KyvSourceLocation&, int32_t, std::string_view text) override { listing.emplace_back(text); }
    // The "-" marks where an area ended, and it counts as a listing line too.
    void ListAreaEnd(const KyvSourceLocation&, int32_t) override { listing.emplace_back("-"); }
    std::string& ListingBuffer() override { return buffer_; }
    void SetListingOff(bool) override {}
    void SetCompactMacros(bool) override {}
    void OpenListingModule(const KyvSourceLocation&, const std::string&) override {}
    const ProgramModuleRef& ListingModule() const override { return module_; }
    int32_t ListingLineCount() const override { return static_cast<int32_t>(listing.size()); }

    std::map<int32_t, uint32_t> words;
    std::vector<std::string> objectLines;
    std::set<std::string> publics;
    std::vector<std::string> externals;
    std::set<size_t> reserved;
    std::vector<std::string> listing;

private:
    std::string buffer_;
    ProgramModuleRef module_;
};

} // namespace qor::test
