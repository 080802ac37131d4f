// One target driver as the host keeps it: the image words, either pointing into the compiled-in
// resource (never freed) or owned (an image made elsewhere, freed when the record is reused).
// The header layout is in TargetDriverProtocol.h.
#pragma once
#include "debug/link/MSComm.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qor {

class TargetDriverImage {
public:
    void Clear();
    // Bytes of a resource, little-endian words; an odd last byte is not part of the image.
    void UseResource(std::span<const uint8_t> bytes);
    void UseOwned(std::vector<uint16_t> words);

    size_t Length() const { return owned_ ? words_.size() : resource_.size() / 2; }
    bool Empty() const { return Length() == 0; }
    bool Owned() const { return owned_; }
    // Word `index`; 0 beyond the end.
    uint16_t Word(size_t index) const;
    // Words [first, first + count), clipped to the image.
    std::vector<uint16_t> Words(size_t first, size_t count) const;

private:
    bool owned_ = false;
    std::span<const uint8_t> resource_;
    std::vector<uint16_t> words_;
};

// Finds the image with that resource id and takes it when it is there, not empty and signed;
// otherwise the record is left empty and "Unable to load embedded Driver!!!" is added to
// `error`. The lookup defaults to the images compiled into the program.
bool LoadDriverImage(TargetDriverImage& image, uint32_t id, std::string& error,
                     const MSComm::TargetImageLookup& lookup = {});

} // namespace qor
