// Picture loading benchmark: a 4000x3000 PNG and JPEG, made here from one generated picture,
// loaded into a MemoryImage and decoded plainly by libpng (its simplified API, to BGRA) and
// libjpeg (scan lines into one RGB buffer). Every run reads the file from disk; the best of
// five wall times is printed, then the ratio. Making the files is not timed.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tools/images/MemoryImage.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRuns = 5;

namespace fs = std::filesystem;

// A photograph-like picture: smooth gradients with a little noise, so that neither format
// compresses it to nothing.
std::vector<uint8_t> MakeRgb() {
    std::vector<uint8_t> rgb(size_t{kWidth} * kHeight * 3);
    uint32_t noise = 12345;
    for (size_t y = 0; y < kHeight; ++y) {
        for (size_t x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245 + 12345;
            const int grain = static_cast<int>(noise >> 28);
            uint8_t* p = &rgb[(y * kWidth + x) * 3];
            p[0] = static_cast<uint8_t>((x * 255 / kWidth + grain) & 0xFF);
            p[1] = static_cast<uint8_t>((y * 255 / kHeight + grain) & 0xFF);
            p[2] = static_cast<uint8_t>(((x + y) / 28 + grain) & 0xFF);
        }
    }
    return rgb;
}

bool WritePng(const fs::path& path, const std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool WriteJpeg(const fs::path& path, const std::vector<uint8_t>& rgb) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t{cinfo.next_scanline} * kWidth * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PlainPng(const fs::path& path) {
    const std::vector<uint8_t> file = ReadFile(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        return false;
    }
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
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t{cinfo.output_width} * cinfo.output_components;
    std::vector<uint8_t> pixels(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &pixels[cinfo.output_scanline * stride];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool LoadImage(const fs::path& path) {
    std::string error;
    auto image = qor::tools::MemoryImage::Load(path.string(), error);
    if (!image) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return image != nullptr;
}

// Best wall time of kRuns in milliseconds, or a negative value when a run fails.
double BestMs(const std::function<bool()>& run) {
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            return -1;
        }
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

bool Report(const char* format, const char* library, const fs::path& path, const std::function<bool()>& plain) {
    const double ours = BestMs([&] { return LoadImage(path); });
    const double theirs = BestMs(plain);
    if (ours < 0 || theirs < 0) {
        std::printf("%-5s %d x %d: FAILED\n", format, kWidth, kHeight);
        return false;
    }
    std::printf("%-5s %d x %d (%8ju bytes): MemoryImage::Load %8.1f ms   %-7s plain %8.1f ms   ratio %.2f\n", format,
                kWidth, kHeight, static_cast<uintmax_t>(fs::file_size(path)), ours, library, theirs, ours / theirs);
    return true;
}

} // namespace

int main() {
    char folderTemplate[] = "/tmp/qorlan-bench-pictures-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = folderTemplate;
    const fs::path png = folder / "picture.png";
    const fs::path jpeg = folder / "picture.jpg";
    const std::vector<uint8_t> rgb = MakeRgb();
    bool ok = WritePng(png, rgb) && WriteJpeg(jpeg, rgb);
    if (!ok) {
        std::fprintf(stderr, "cannot write the pictures in %s\n", folder.c_str());
    } else {
        std::printf("Best of %d runs, each reading the file:\n", kRuns);
        ok = Report("PNG", "libpng", png, [&] { return PlainPng(png); });
        ok = Report("JPEG", "libjpeg", jpeg, [&] { return PlainJpeg(jpeg); }) && ok;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return ok ? 0 : 1;
}
