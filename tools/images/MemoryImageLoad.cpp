// Load: reads the whole picture file and hands it to the reader its extension names. A file
// whose reader refuses it is not tried as another format.
#include <cstdint>
#include <span>

#include "common/BoundedFileRead.h"
#include "common/TextHelpers.h"
#include "tools/images/BmpReader.h"
#include "tools/images/GifReader.h"
#include "tools/images/JpegReader.h"
#include "tools/images/MemoryImage.h"
#include "tools/images/PngReader.h"

namespace qor::tools {
namespace {

// A 64-Mpixel picture stored uncompressed at 32 bits is 256 MiB; nothing larger can decode
// within the size limits.
constexpr size_t kMaxPictureFileBytes = size_t{300} * 1024 * 1024;

using Reader = std::unique_ptr<MemoryImage> (*)(std::span<const uint8_t>, std::string&);

Reader ReaderForExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const std::string extension = AsciiUpperCopy(dot == std::string::npos ? path : path.substr(dot));
    if (extension == ".BMP") {
        return ReadBmp;
    }
    if (extension == ".JPG") {
        return ReadJpeg;
    }
    if (extension == ".PNG") {
        return ReadPng;
    }
    if (extension == ".GIF") {
        return ReadGif;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<MemoryImage> MemoryImage::Load(const std::string& path, std::string& error) {
    std::string contents;
    if (!ReadWholeFile(path, kMaxPictureFileBytes, contents, error)) {
        return nullptr;
    }
    return Decode(path, std::span(reinterpret_cast<const uint8_t*>(contents.data()), contents.size()), error);
}

std::unique_ptr<MemoryImage> MemoryImage::Decode(const std::string& path, std::span<const uint8_t> contents,
                                                 std::string& error) {
    const Reader reader = ReaderForExtension(path);
    if (!reader) {
        error = path + ": not a picture file this program reads (.bmp, .jpg, .png, .gif)";
        return nullptr;
    }
    if (contents.empty()) {
        error = path + ": file is empty";
        return nullptr;
    }
    std::unique_ptr<MemoryImage> image = reader(contents, error);
    if (!image) {
        error = path + ": " + error;
        return nullptr;
    }
    image->setFilename(path);
    return image;
}

} // namespace qor::tools
