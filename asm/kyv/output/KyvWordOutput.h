// What pass 2 produces goes to the output here. Its words go to the code image of an absolute
// assembly, and to the image as well where a relocatable one is outside every area; inside an
// area they become object records. A stopped run produces nothing that is used, so its words
// are dropped. Its listing lines go to the listing, the cells a DS reserves to the image.
#pragma once
#include "asm/kyv/front/KyvWordEmitter.h"

namespace qor {

class KyvCodeImage;
class KyvListing;
class KyvObjectWriter;
class KyvSegments;
struct KyvModuleSwitches;
struct KyvPassPosition;

class KyvWordOutput final : public KyvWordEmitter {
public:
    KyvWordOutput(const KyvModuleSwitches& switches, const KyvPassPosition& position, const KyvSegments& segments,
                  KyvCodeImage& image, KyvObjectWriter& objectWriter, KyvListing& listing)
        : switches_(switches), position_(position), segments_(segments), image_(image), objectWriter_(objectWriter),
          listing_(listing) {}

    void EmitWord(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value, const std::string& expressionText,
                  uint32_t flags) override;
    void PairFarAddressRecords() override;
    void AddObjectLine(const std::string& line) override;
    void DeclarePublic(std::string_view name, int32_t areaIndex, int32_t value) override;
    bool IsDeclaredPublic(std::string_view name) const override;
    void DeclareExternal(std::string_view name) override;

    size_t CodeCells() const override;
    bool IsCellWritten(size_t cell) const override;
    bool ReserveCell(size_t cell) override;
    bool PlaceImageWord(uint32_t address, uint32_t word) override;

    void ListLine(const KyvSourceLocation& at, std::string_view text, int32_t address) override;
    void ListText(const KyvSourceLocation& at, std::string_view text) override;
    void ListTextAt(const KyvSourceLocation& at, int32_t location, std::string_view text) override;
    void ListAreaEnd(const KyvSourceLocation& at, int32_t location) override;
    std::string& ListingBuffer() override;
    void SetListingOff(bool off) override;
    void SetCompactMacros(bool compact) override;
    void OpenListingModule(const KyvSourceLocation& at, const std::string& fileName) override;
    const ProgramModuleRef& ListingModule() const override;
    int32_t ListingLineCount() const override;

private:
    const KyvModuleSwitches& switches_;
    const KyvPassPosition& position_;
    const KyvSegments& segments_;
    KyvCodeImage& image_;
    KyvObjectWriter& objectWriter_;
    KyvListing& listing_;
};

} // namespace qor
