// Pictures made in the importer tests: white with the pixels a rule names dark, row 0 at the top.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "tools/images/MemoryImage.h"
#include "tools/images/PictureEditing.h"

namespace qor::test {

inline std::unique_ptr<tools::MemoryImage> MakePicture(int width, int height, const std::function<bool(int, int)>& dark,
                                                       const std::string& name = "") {
    auto image = std::make_unique<tools::MemoryImage>(tools::MemoryImage::Blank32(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            tools::PictureSetPixel(*image, x, y, !dark(x, y));
    image->setFilename(name);
    return image;
}

} // namespace qor::test
