// File contents are built in memory and handed to the link's writer path, which writes them
// when the link is over and has succeeded.
#include "linker/ImageWriters.h"

#include "linker/IntelHex.h"
#include "linker/LinkLog.h"
#include "linker/OutputFiles.h"
#include "linker/Segments.h"

#include "common/MemZip.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <cstdio>
#include <string_view>

namespace qor::kyvbind {

namespace {

constexpr size_t WordsPerSourceLine = 16;

std::string OutputName(const LinkContext& ctx) {
    return ctx.options.outputName != nullptr ? ctx.options.outputName : "a";
}

// The low byte of each word goes first, whatever the host's byte order: 1234h becomes 34h 12h.
std::string Bytes(std::span<const uint16_t> words) {
    std::string out;
    out.reserve(words.size() * 2);
    for (const uint16_t w : words) {
        out += static_cast<char>(w & 0xFFu);
        out += static_cast<char>(w >> 8);
    }
    return out;
}

// The words already begin at the start offset, so start serves only to give the records their true
// addresses.
void WriteFlatHex(LinkContext& ctx, std::span<const uint16_t> words, uint32_t start) {
    const std::string path = ImageFileName(ctx, "hex");
    IntelHexWriter hex;
    hex.WriteIntelHex(start, words);
    hex.End();
    AddImageFile(ctx, path, hex.Text(), "HEX File ");
}

void WriteBinary(LinkContext& ctx, const std::string& path, std::span<const uint16_t> words) {
    AddImageFile(ctx, path, Bytes(words), "BIN File ");
}

// A split address at or beyond the image size leaves no high part, so a single file is written
// instead. The split files are cut from the whole image; nothing before a start offset has to be
// dropped there, because BuildFlatImage sets the start to 0 when a split is asked for.
void WriteBinaries(LinkContext& ctx, std::span<const uint16_t> all, uint32_t start) {
    const uint32_t split = ctx.options.splitAddress;
    const std::string path = ImageFileName(ctx, "bin");
    if (split != 0 && split < all.size()) {
        // The path was just built with the extension "bin", so its last four characters are
        // ".bin": "out.bin" gives "out_low.bin" and "out_high.bin".
        const std::string stem = path.substr(0, path.size() - 4);
        WriteBinary(ctx, stem + "_low.bin", all.first(split));
        WriteBinary(ctx, stem + "_high.bin", all.subspan(split));
        return;
    }
    WriteBinary(ctx, path, all.subspan(start));
}

// The image is compressed once and the same container serves both the binary and the assembler
// source. If compression fails, neither file is queued.
void WriteCompressed(LinkContext& ctx, std::span<const uint16_t> words, uint32_t imageSize) {
    const std::string bytes = Bytes(words);
    std::vector<uint8_t> container;
    if (MemZipCompress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                       &container) < 0) {
        LinkError(ctx, "Error: Image cannot be compressed\n");
        return;
    }
    // The percentage refers to the whole image in bytes, two per word: 2048 container bytes for
    // 1000h words are 2048 * 100 / 8192 = 25. The 64-bit product cannot wrap, and an empty image
    // gives 0 instead of a division by zero.
    const uint64_t percent = imageSize == 0 ? 0 : uint64_t{container.size()} * 100 / (uint64_t{imageSize} * 2);
    LinkProgress(ctx, "Image compressed to %u Bytes (%u%%)\n", static_cast<uint32_t>(container.size()),
                 static_cast<uint32_t>(percent));
    if ((ctx.options.formats & FormatZBin) != 0)
        AddImageFile(ctx, ImageFileName(ctx, "z.bin"),
                     std::string(reinterpret_cast<const char*>(container.data()), container.size()), "BIN File ");
    if ((ctx.options.formats & FormatZAsm) != 0)
        AddImageFile(ctx, ImageFileName(ctx, "z.s"),
                     SourceExportText(SourceExportLabel(ctx), static_cast<uint32_t>(bytes.size()), container),
                     "SRC File ");
}

} // namespace

std::string ImageFileName(const LinkContext& ctx, const std::string& extension) {
    return PathWithoutExtension(OutputName(ctx)) + "." + extension;
}

// The names must follow the choices made by the writers in this file; a new format or suffix has
// to be added in both places.
std::vector<std::string> ImageFileNamesAsked(const LinkContext& ctx) {
    const LinkOptions& o = ctx.options;
    std::vector<std::string> names;
    if ((o.formats & (FormatQorHex | FormatFlatHex)) != 0)
        names.push_back(ImageFileName(ctx, "hex"));
    if ((o.formats & FormatBin) != 0) {
        const std::string path = ImageFileName(ctx, "bin");
        names.push_back(path);
        // The plain name stays in the list beside the split names, since WriteBinaries falls back
        // to it when the split address lies outside the image.
        if (o.splitAddress != 0) {
            const std::string stem = path.substr(0, path.size() - 4);
            names.push_back(stem + "_low.bin");
            names.push_back(stem + "_high.bin");
        }
    }
    if ((o.formats & FormatZBin) != 0)
        names.push_back(ImageFileName(ctx, "z.bin"));
    if ((o.formats & FormatZAsm) != 0)
        names.push_back(ImageFileName(ctx, "z.s"));
    if ((o.formats & FormatSealed) != 0)
        names.push_back(ImageFileName(ctx, "sealed.bin"));
    // A set of exactly qorhex builds no flat image, so it gets no DFU names.
    if (o.dfu.fragmentSize != 0 && o.formats != FormatQorHex) {
        names.push_back(ImageFileName(ctx, "dfu"));
        if ((o.formats & FormatSealed) != 0)
            names.push_back(ImageFileName(ctx, "sealed.dfu"));
    }
    return names;
}

// Characters that do not fit are dropped, not replaced, and digits count only after a first letter
// or underscore: "out/2nd-boot_v1.hex" gives "ndboot_v1".
std::string SourceExportLabel(const LinkContext& ctx) {
    if (ctx.options.sourceExportName != nullptr)
        return ctx.options.sourceExportName;
    const std::string base = PathFileName(PathWithoutExtension(OutputName(ctx)));
    std::string label;
    for (const char c : base) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (letter || (digit && !label.empty()))
            label += c;
    }
    // A name without letters leaves nothing an assembler takes as a label.
    return label.empty() ? std::string(FallbackSourceExportLabel) : label;
}

// Works from the segments alone, without ctx.image, so gaps between segments are not filled. One
// writer serves all segments, which lets it carry the last announced upper address from one
// segment to the next.
void WriteSegmentHex(LinkContext& ctx) {
    LinkProgress(ctx, "Writing individual Segments...\n");
    IntelHexWriter hex;
    for (const Segment* s = ctx.segments; s != nullptr; s = s->next) {
        if (s->image == nullptr || s->initialised == 0)
            continue;
        std::vector<uint16_t> words(s->initialised);
        for (uint32_t i = 0; i < s->initialised; ++i)
            words[i] = SegmentImageWord(s, i);
        hex.WriteIntelHex(s->base, words);
    }
    hex.End();
    AddImageFile(ctx, ImageFileName(ctx, "hex"), hex.Text(), "");
}

// After an overflow the image exists but no file is made from it. WriteBinaries gets the whole
// image because it may have to split it by absolute word address; the other writers get the words
// from the start offset on.
void WriteImageFiles(LinkContext& ctx) {
    const FlatImage& image = ctx.image;
    if (!image.built || image.overflow)
        return;
    const uint32_t formats = ctx.options.formats;
    const std::span<const uint16_t> all(image.words);
    const std::span<const uint16_t> fromStart = all.subspan(image.start);
    if ((formats & FormatFlatHex) != 0)
        WriteFlatHex(ctx, fromStart, image.start);
    if ((formats & FormatBin) != 0)
        WriteBinaries(ctx, all, image.start);
    if ((formats & (FormatZBin | FormatZAsm)) != 0)
        WriteCompressed(ctx, fromStart, image.size);
}

std::string SourceExportText(const std::string& label, uint32_t uncompressedBytes, std::span<const uint8_t> container) {
    const std::string rule(70, '=');
    const auto bytes = static_cast<uint32_t>(container.size());
    std::string text;
    // Only numbers and fixed text pass through this buffer. The label, whose length is not bounded
    // here, is appended to the string directly and so cannot be cut.
    char line[256];
    text += ";*" + rule + "*\\\n";
    text += ";* Autogenerated file by Bindkyv\n";
    std::snprintf(line, sizeof line, ";* File Size:    %u Bytes\n", uncompressedBytes);
    text += line;
    std::snprintf(line, sizeof line, ";* Compressed  : %u Bytes\n", bytes);
    text += line;
    text += ";*\n";
    text += ";*" + rule + "*/\n";
    // The length is given in words, matching the dw values below: a container of 36 bytes gives
    // 18.
    std::snprintf(line, sizeof line, "_LEN\tequ\t%u\n", bytes / 2);
    text += label + line;
    text += label + ":\n\tPUBLIC\t" + label + "\n";
    text += "\n\t;\t<MagicNumber> <UncompSize.> <CompSize...>";
    const size_t words = container.size() / 2;
    for (size_t i = 0; i < words; ++i) {
        // A new dw line begins at word 0 and after every 16 words; the other words follow a comma.
        // Eighteen words thus make one line of 16 and one of 2.
        text += i % WordsPerSourceLine == 0 ? "\n\tdw\t" : ",";
        // Container bytes are paired low byte first, so 34h 12h is printed as 0x1234, the same
        // order as in Bytes.
        std::snprintf(line, sizeof line, "0x%04X", container[i * 2] | (container[i * 2 + 1] << 8));
        text += line;
    }
    text += "\n";
    // The text is built with plain LF throughout and converted once here, so the lines above must
    // not add a CR themselves.
    return LfToCrLf(text);
}

} // namespace qor::kyvbind
