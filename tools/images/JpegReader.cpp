#include "tools/images/JpegReader.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <csetjmp>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>

#include "tools/images/PictureLimits.h"
#include "tools/images/PixelRows.h"

namespace qor::tools {
namespace {

// libjpeg reports errors through error_exit, which jumps back to the setjmp of ReadJpegHeader or
// ReadJpegRows. Everything the jump passes over (libjpeg's frames and the callbacks below) and
// everything in those two frames is trivially destructible; the image they fill belongs to
// ReadJpeg.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnErrorExit(j_common_ptr cinfo) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    cinfo->err->format_message(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnOutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The whole file is in the buffer from the start: asking for more means the data ended early.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* source = cinfo->src;
    if (count <= 0) {
        return;
    }
    if (static_cast<unsigned long>(count) > source->bytes_in_buffer) {
        source->next_input_byte += source->bytes_in_buffer;
        source->bytes_in_buffer = 0;
        return;
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

bool ReadJpegHeader(jpeg_decompress_struct& cinfo, JpegErrors& errors) {
    if (setjmp(errors.jump)) {
        return false;
    }
    jpeg_read_header(&cinfo, TRUE);
    return true;
}

// CMYK: with the samples as ink amounts, each channel is (255 - ink) * (255 - K) / 255. Adobe
// files store the inks inverted.
uint32_t CmykToArgb(const JSAMPLE* sample, bool inverted) {
    auto clear = [inverted](JSAMPLE value) { return inverted ? unsigned{value} : 255u - value; };
    const unsigned k = clear(sample[3]);
    auto channel = [k](unsigned c) { return (c * k + 127) / 255; };
    return 0xFF000000 | channel(clear(sample[0])) << 16 | channel(clear(sample[1])) << 8 | channel(clear(sample[2]));
}

// Gray and colour pictures come out of libjpeg as blue, green, red, 0xFF straight into the image
// rows; CMYK pictures pass through one scan-line buffer to be converted.
bool ReadJpegRows(jpeg_decompress_struct& cinfo, JpegErrors& errors, std::span<uint8_t> pixels) {
    if (setjmp(errors.jump)) {
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const size_t width = cinfo.output_width;
    const size_t height = cinfo.output_height;
    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    JSAMPARRAY line = cmyk ? cinfo.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                     static_cast<JDIMENSION>(width * 4), 1)
                           : nullptr;
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        const std::span<uint8_t> row = TopDownRow(pixels, width, height, cinfo.output_scanline);
        if (!cmyk) {
            JSAMPROW target = row.data();
            jpeg_read_scanlines(&cinfo, &target, 1);
            continue;
        }
        jpeg_read_scanlines(&cinfo, line, 1);
        for (size_t x = 0; x < width; ++x) {
            PutPixel(row, x, CmykToArgb(line[0] + x * 4, inverted));
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// Every 8 x 8 block of a component takes at least one bit of Huffman code (its DC difference)
// in the scan that brings it, so the file must have at least a bit for each block of its
// largest component before the picture is made. Arithmetic coding has no such floor and is
// refused.
bool DataCanHoldPicture(const jpeg_decompress_struct& cinfo, size_t fileBytes, std::string& error) {
    if (cinfo.arith_code) {
        error = "arithmetic-coded JPEG is not supported";
        return false;
    }
    uint64_t blocks = 0;
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const jpeg_component_info& component = cinfo.comp_info[ci];
        blocks = std::max(blocks, uint64_t{component.width_in_blocks} * component.height_in_blocks);
    }
    if (uint64_t{fileBytes} * 8 < blocks) {
        error = "JPEG of " + std::to_string(fileBytes) + " bytes cannot hold a picture of " +
                std::to_string(cinfo.image_width) + " x " + std::to_string(cinfo.image_height);
        return false;
    }
    return true;
}

struct JpegDecompress {
    jpeg_decompress_struct cinfo;
    ~JpegDecompress() { jpeg_destroy_decompress(&cinfo); }
};

} // namespace

std::unique_ptr<MemoryImage> ReadJpeg(std::span<const uint8_t> file, std::string& error) {
    if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8) {
        error = "not a JPEG file";
        return nullptr;
    }
    JpegErrors errors;
    JpegDecompress decompress;
    jpeg_decompress_struct& cinfo = decompress.cinfo;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnErrorExit;
    errors.manager.output_message = OnOutputMessage;
    jpeg_create_decompress(&cinfo);
    jpeg_source_mgr source{};
    source.next_input_byte = file.data();
    source.bytes_in_buffer = file.size();
    source.init_source = InitSource;
    source.fill_input_buffer = FillInputBuffer;
    source.skip_input_data = SkipInputData;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = TermSource;
    cinfo.src = &source;
    if (!ReadJpegHeader(cinfo, errors)) {
        error = std::string("JPEG: ") + errors.message;
        return nullptr;
    }
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_EXT_BGRA;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        break;
    default:
        error = "JPEG with " + std::to_string(cinfo.num_components) + " components in an unknown colour space";
        return nullptr;
    }
    if (!CheckPictureSize(cinfo.image_width, cinfo.image_height, error) ||
        !DataCanHoldPicture(cinfo, file.size(), error)) {
        return nullptr;
    }
    auto image = std::make_unique<MemoryImage>(
        MemoryImage::Blank32(static_cast<int32_t>(cinfo.image_width), static_cast<int32_t>(cinfo.image_height)));
    if (!ReadJpegRows(cinfo, errors, image->pixels())) {
        error = std::string("JPEG: ") + errors.message;
        return nullptr;
    }
    return image;
}

} // namespace qor::tools
