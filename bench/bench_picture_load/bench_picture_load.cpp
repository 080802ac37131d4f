// Picture loading benchmark: a 4000x3000 PNG and JPEG, made here from one generated picture,
// loaded into a MemoryImage and decoded plainly by libpng (its simplified API) and libjpeg
// (scan lines), each peer into a buffer of the same blue-green-red-alpha pixels a MemoryImage
// holds, from the file read whole the fastest way. Every run reads the file from disk; five
// runs of each side (--runs R), alternating; memory is what each run added to the process.
// Making the files is not timed.
//
// Goal: each load within 1.5x the library's plain decode.
//
//   bench_picture_load [--quick] [--runs R]
//
// Quick mode: a 400x300 picture, once.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/support/BenchHarness.h"
#include "tools/images/MemoryImage.h"

namespace {

// The picture's size in a full run (quick mode makes it smaller).
size_t pictureWidth = 4000;
size_t pictureHeight = 3000;
// The highest ratio of our time to the library's that Report accepts. 1.5 means a plain decode of
// 100 ms leaves MemoryImage::Load 150 ms.
constexpr double kGoal = 1.5;

namespace fs = std::filesystem;

// A photograph-like picture: smooth gradients with a little noise, so that neither format
// compresses it to nothing.
std::vector<uint8_t> MakeRgb() {
    // Three bytes a pixel with no padding between rows, 36,000,000 bytes at full size. WritePng
    // and WriteJpeg both count on this layout.
    std::vector<uint8_t> rgb(pictureWidth * pictureHeight * 3);
    uint32_t noise = 12345;
    for (size_t y = 0; y < pictureHeight; ++y) {
        for (size_t x = 0; x < pictureWidth; ++x) {
            // The generator starts from a fixed value and wraps at 32 bits, so every run of one
            // size encodes the same picture.
            noise = noise * 1103515245 + 12345;
            // The top four bits give a grain of 0 to 15.
            const int grain = static_cast<int>(noise >> 28);
            uint8_t* p = &rgb[(y * pictureWidth + x) * 3];
            // At x = 2000 of 4000 the gradient gives 127 before the grain. Near the right edge 254
            // + 15 = 269 wraps to 13, so the last columns mix bright and dark pixels.
            p[0] = static_cast<uint8_t>((x * 255 / pictureWidth + grain) & 0xFF);
            p[1] = static_cast<uint8_t>((y * 255 / pictureHeight + grain) & 0xFF);
            p[2] = static_cast<uint8_t>(((x + y) / 28 + grain) & 0xFF);
        }
    }
    return rgb;
}

bool WritePng(const fs::path& path, const std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pictureWidth);
    image.height = static_cast<png_uint_32>(pictureHeight);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed, as MakeRgb leaves them.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool WriteJpeg(const fs::path& path, const std::vector<uint8_t>& rgb) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so false comes back only
    // when the file cannot be opened or closed.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(pictureWidth);
    cinfo.image_height = static_cast<JDIMENSION>(pictureHeight);
    // Component count and colour space come before jpeg_set_defaults, which chooses its settings
    // from the colour space.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes rows through non-const pointers, though compressing only reads them. Row 2
        // of the full picture starts at byte 2 * 4000 * 3 = 24,000.
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t{cinfo.next_scanline} * pictureWidth * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // This writes out what the compressor still holds, so it must come before the file is closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffered bytes may reach the disk only here, so a full disk can first show in this result.
    return std::fclose(file) == 0;
}

// Takes the whole file in a single read of its known size. An empty result stands for an unopened
// or short-read file as well as for an empty one.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    std::error_code error;
    bytes.resize(static_cast<size_t>(fs::file_size(path, error)));
    if (error || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        bytes.clear();
    std::fclose(file);
    return bytes;
}

bool PlainPng(const fs::path& path) {
    const std::vector<uint8_t> file = ReadFile(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        return false;
    }
    // Set between the two calls: the first fills in the size and the file's own format, and
    // PNG_IMAGE_SIZE and the second go by the format asked for here. Four bytes a pixel make
    // 48,000,000 bytes at full size.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

bool PlainJpeg(const fs::path& path) {
    const std::vector<uint8_t> file = ReadFile(path);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    // The decoder reads straight from this buffer, so file has to live until decompression is
    // finished.
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Reading the header sets a default output colour space, so this choice must follow it, and it
    // must precede jpeg_start_decompress, which fixes the output size and components. The format
    // is an extension of libjpeg-turbo.
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t{cinfo.output_width} * cinfo.output_components;
    // Allocated without clearing, so that filling 48 MB with zeros is not charged to libjpeg.
    const std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.get() + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return file.size() > 2;
}

bool LoadImage(const fs::path& path) {
    std::string error;
    auto image = qor::tools::MemoryImage::Load(path.string(), error);
    if (!image) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return image != nullptr;
}

bool Report(const char* format, const char* library, const fs::path& path, const std::function<bool()>& plain,
            const qor::bench::BenchOptions& options, qor::bench::Goals& goals) {
    qor::bench::Series ours{std::string(format) + ": MemoryImage::Load"};
    qor::bench::Series theirs{std::string(format) + ": " + library + " plain"};
    // Taking turns spreads changes in machine load and file cache over both sides instead of
    // favouring one.
    qor::bench::Alternate(options.runs,
                          {[&] { ours.RunWork([&] { return LoadImage(path); }); }, [&] { theirs.RunWork(plain); }});
    std::printf("%s %zu x %zu, %ju bytes\n", format, pictureWidth, pictureHeight,
                static_cast<uintmax_t>(fs::file_size(path)));
    qor::bench::PrintSeriesHeader();
    qor::bench::PrintSeries(ours);
    qor::bench::PrintSeries(theirs);
    const double ratio = qor::bench::PrintRatio(ours, theirs);
    goals.Require(ours.ok && theirs.ok, std::string("the ") + format + " decodes");
    goals.AtMost(ratio, kGoal, std::string(format) + " against " + library);
    return ours.ok && theirs.ok;
}

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 5);
    // Whatever is left after ReadBenchOptions is an argument it did not take.
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench_picture_load [--quick] [--runs R]\n");
        return 2;
    }
    if (options.quick) {
        // The size must be settled before MakeRgb, since the generator, both writers and Report
        // read these two variables.
        pictureWidth = 400;
        pictureHeight = 300;
    }
    // A writable array, because mkdtemp puts the folder's real name over the X characters.
    char folderTemplate[] = "/tmp/qorlan-bench-pictures-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = folderTemplate;
    const fs::path png = folder / "picture.png";
    const fs::path jpeg = folder / "picture.jpg";
    const std::vector<uint8_t> rgb = MakeRgb();
    qor::bench::Goals goals(options);
    // A failed write is recorded as a missed goal instead of returning at once, so the folder is
    // still removed below.
    if (!WritePng(png, rgb) || !WriteJpeg(jpeg, rgb)) {
        std::fprintf(stderr, "cannot write the pictures in %s\n", folder.c_str());
        goals.Require(false, "the pictures written");
    } else {
        Report(
            "PNG", "libpng", png, [&] { return PlainPng(png); }, options, goals);
        Report(
            "JPEG", "libjpeg", jpeg, [&] { return PlainJpeg(jpeg); }, options, goals);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return goals.ExitCode();
}
