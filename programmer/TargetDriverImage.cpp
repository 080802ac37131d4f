/*
 * Gives word access to a driver image whether it lies in resource bytes or in an owned vector.
 * Both setters clear the record first, so only one source is filled at a time and the owned flag
 * tells which. Resource bytes are not copied and must outlive their use here.
 */
#include "programmer/TargetDriverImage.h"

#include "debug/link/TargetImages.h"
#include "programmer/TargetDriverProtocol.h"

#include <algorithm>

namespace qor {

void TargetDriverImage::Clear() {
    owned_ = false;
    resource_ = {};
    words_.clear();
    words_.shrink_to_fit();
}

void TargetDriverImage::UseResource(std::span<const uint8_t> bytes) {
    Clear();
    resource_ = bytes;
}

void TargetDriverImage::UseOwned(std::vector<uint16_t> words) {
    Clear();
    owned_ = true;
    words_ = std::move(words);
}

uint16_t TargetDriverImage::Word(size_t index) const {
    if (index >= Length())
        return 0;
    if (owned_)
        return words_[index];
    // The low byte comes first: 45 4B reads as 0x4B45.
    return static_cast<uint16_t>(resource_[2 * index] | (resource_[2 * index + 1] << 8));
}

std::vector<uint16_t> TargetDriverImage::Words(size_t first, size_t count) const {
    // When `first` lies beyond the end, the loop does not run and the result is empty.
    const size_t end = std::min(Length(), first + count);
    std::vector<uint16_t> words;
    for (size_t i = first; i < end; ++i)
        words.push_back(Word(i));
    return words;
}

bool LoadDriverImage(TargetDriverImage& image, uint32_t id, std::string& error,
                     const MSComm::TargetImageLookup& lookup) {
    image.Clear();
    std::optional<std::span<const uint8_t>> bytes = lookup ? lookup(id) : FindTargetImage(id);
    if (bytes && bytes->size() >= 2) {
        image.UseResource(*bytes);
        if (image.Word(targetdriver::SignatureWord) == targetdriver::Signature)
            return true;
        // Drops the unsigned image, so a failed load leaves nothing to run.
        image.Clear();
    }
    error += "Unable to load embedded Driver!!!";
    return false;
}

} // namespace qor
