/*
 * Routes what pass 2 produces to the code image, the object writer or the listing, and keeps no
 * state of its own beyond references to them. EmitWord is the one place that chooses a receiver,
 * by the run's kind and the open area; the other methods forward to a fixed one. Declared names
 * collect in the object writer's lists: WriteHeader reads the publics between the passes, so they
 * must be declared before it, while the externals are numbered as data records refer to them.
 */
#include "asm/kyv/output/KyvWordOutput.h"

#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"

namespace qor {

void KyvWordOutput::EmitWord(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value,
                             const std::string& expressionText, uint32_t flags) {
    if (position_.stopped)
        return;
    // An empty area name means that no area is open. The records below take their area from
    // OpenAreaIndex, so a word without an area must not reach them.
    if (!switches_.relocatable || segments_.OpenArea().area.empty()) {
        image_.Write(at, wordAddress, value);
        return;
    }
    objectWriter_.EmitRecord(at, wordAddress, value, expressionText, flags);
}

// Compares the last two lines of the object text, so it has to come directly after the two words,
// with no AddObjectLine between.
void KyvWordOutput::PairFarAddressRecords() {
    objectWriter_.PairFarAddressRecords();
}

size_t KyvWordOutput::CodeCells() const {
    return image_.Cells();
}

bool KyvWordOutput::IsCellWritten(size_t cell) const {
    return image_.IsWritten(cell);
}

bool KyvWordOutput::ReserveCell(size_t cell) {
    return image_.Reserve(cell);
}

void KyvWordOutput::ListLine(const KyvSourceLocation& at, std::string_view text, int32_t address) {
    listing_.ListLine(at, text, address);
}

void KyvWordOutput::ListText(const KyvSourceLocation& at, std::string_view text) {
    listing_.ListText(at, text);
}

void KyvWordOutput::ListTextAt(const KyvSourceLocation& at, int32_t location, std::string_view text) {
    listing_.ListTextAt(at, location, text);
}

void KyvWordOutput::ListAreaEnd(const KyvSourceLocation& at, int32_t location) {
    listing_.ListAreaEnd(at, location);
}

// The caller gets the listing's own buffer, so a change made through the reference shows there
// directly.
std::string& KyvWordOutput::ListingBuffer() {
    return listing_.LineBuffer();
}

void KyvWordOutput::SetListingOff(bool off) {
    listing_.SetOff(off);
}

void KyvWordOutput::SetCompactMacros(bool compact) {
    listing_.SetCompactMacros(compact);
}

void KyvWordOutput::OpenListingModule(const KyvSourceLocation& at, const std::string& fileName) {
    listing_.OpenModule(at, fileName);
}

const ProgramModuleRef& KyvWordOutput::ListingModule() const {
    return listing_.Module();
}

void KyvWordOutput::AddObjectLine(const std::string& line) {
    objectWriter_.AddLine(line);
}

bool KyvWordOutput::PlaceImageWord(uint32_t address, uint32_t word) {
    return image_.Place(address, word);
}

int32_t KyvWordOutput::ListingLineCount() const {
    return listing_.Count();
}

// A value equal to UnknownValue makes WriteHeader look the symbol up later and replace both value
// and area index.
void KyvWordOutput::DeclarePublic(std::string_view name, int32_t areaIndex, int32_t value) {
    objectWriter_.Publics().Add(name, areaIndex, value);
}

bool KyvWordOutput::IsDeclaredPublic(std::string_view name) const {
    return objectWriter_.Publics().Contains(name);
}

// Listing the name lets a data record's expression find it; without this, ExternalNumber reports
// an unsupported expression.
void KyvWordOutput::DeclareExternal(std::string_view name) {
    objectWriter_.Externals().Add(name);
}

} // namespace qor
