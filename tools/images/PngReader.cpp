#include "tools/images/PngReader.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/images/PictureLimits.h"

namespace qor::tools {
namespace {

// libpng reports errors by longjmp back to the setjmp of ReadPngInfo or ReadPngRows. Everything
// the jump passes over (libpng's frames and the callbacks below) and everything in those two
// frames is trivially destructible; the C++ objects they fill belong to ReadPng.
struct PngRead {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    char message[256] = {};
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    PngRead* read = static_cast<PngRead*>(png_get_io_ptr(png));
    const size_t available = std::min(count, read->size - read->position);
    std::memcpy(out, read->data + read->position, available);
    read->position += available;
    if (available < count) {
        png_error(png, "Read Error: the file ends inside the picture");
    }
}

void OnError(png_structp png, png_const_charp message) {
    PngRead* read = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(read->message, sizeof read->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reads the header and asks libpng for rows of blue, green, red, alpha bytes.
bool ReadPngInfo(PngRead& read, png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, &read, ReadFromMemory);
    png_read_info(png, info);
    png_get_IHDR(png, info, &read.width, &read.height, &read.depth, &read.colour, nullptr, nullptr, nullptr);
    png_set_strip_16(png);
    if (read.colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (read.colour == PNG_COLOR_TYPE_GRAY || read.colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
        if (read.depth < 8) {
            png_set_expand_gray_1_2_4_to_8(png);
        }
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{read.width} * 4) {
        png_error(png, "unexpected row size after conversion to 32 bits");
    }
    return true;
}

bool ReadPngRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// The bytes of the IDAT chunks that lie within the file, found by walking the chunks.
uint64_t ImageDataBytes(std::span<const uint8_t> file) {
    uint64_t total = 0;
    for (size_t at = 8; file.size() - at >= 8;) {
        const uint64_t length =
            uint64_t{file[at]} << 24 | uint64_t{file[at + 1]} << 16 | uint64_t{file[at + 2]} << 8 | file[at + 3];
        const std::span<const uint8_t> type = file.subspan(at + 4, 4);
        const uint64_t present = std::min<uint64_t>(length, file.size() - at - 8);
        if (std::equal(type.begin(), type.end(), "IDAT")) {
            total += present;
        }
        if (std::equal(type.begin(), type.end(), "IEND") || present < length || file.size() - at - 8 - present < 4) {
            break;
        }
        at += 8 + present + 4;
    }
    return total;
}

// Deflate gives at most 1032 bytes for each compressed byte (a 258-byte match in two bits), so
// the image data must have at least a 1032nd of the bits the picture's pixels take.
bool DataCanHoldPicture(std::span<const uint8_t> file, const PngRead& read, std::string& error) {
    const int channels = read.colour == PNG_COLOR_TYPE_RGB          ? 3
                         : read.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : read.colour == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                                    : 1;
    const uint64_t pictureBytes = uint64_t{read.width} * read.height * static_cast<uint64_t>(channels * read.depth) / 8;
    const uint64_t dataBytes = ImageDataBytes(file);
    if (dataBytes * 1032 + 1032 < pictureBytes) {
        error = "PNG image data of " + std::to_string(dataBytes) + " bytes cannot hold a picture of " +
                std::to_string(read.width) + " x " + std::to_string(read.height);
        return false;
    }
    return true;
}

struct PngStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

std::unique_ptr<MemoryImage> ReadPng(std::span<const uint8_t> file, std::string& error) {
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) {
        error = "not a PNG file";
        return nullptr;
    }
    PngRead read;
    read.data = file.data();
    read.size = file.size();
    PngStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnError, OnWarning);
    if (structs.png) {
        structs.info = png_create_info_struct(structs.png);
    }
    if (!structs.info) {
        error = "out of memory for the PNG reader";
        return nullptr;
    }
    if (!ReadPngInfo(read, structs.png, structs.info)) {
        error = std::string("PNG: ") + read.message;
        return nullptr;
    }
    if (!CheckPictureSize(read.width, read.height, error) || !DataCanHoldPicture(file, read, error)) {
        return nullptr;
    }
    auto image = std::make_unique<MemoryImage>(
        MemoryImage::Blank32(static_cast<int32_t>(read.width), static_cast<int32_t>(read.height)));
    // libpng writes the rows top first straight into the bottom-up block.
    std::vector<png_bytep> rows(read.height);
    const std::span<uint8_t> pixels = image->pixels();
    for (size_t y = 0; y < rows.size(); ++y) {
        rows[y] = pixels.data() + (rows.size() - 1 - y) * size_t{read.width} * 4;
    }
    if (!ReadPngRows(structs.png, rows.data())) {
        error = std::string("PNG: ") + read.message;
        return nullptr;
    }
    return image;
}

} // namespace qor::tools
