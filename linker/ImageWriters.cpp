// File contents are built in memory and handed to ReplaceFileContents, which writes a temporary
// beside the target and renames it: a reader of the image never sees a partial file.
#include "linker/ImageWriters.h"

#include "linker/IntelHex.h"
#include "linker/LinkLog.h"
#include "linker/Segments.h"

#include "common/MemZip.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"

#include <cstdio>
#include <string_view>

namespace qor::kyvbind {

namespace {

constexpr size_t WordsPerSourceLine = 16;

std::string OutputName(const LinkContext& ctx) {
    return ctx.options.outputName != nullptr ? ctx.options.outputName : "a";
}

bool Save(const std::string& path, std::string_view data) {
    return ReplaceFileContents(PathToFileSystem(path), data);
}

std::string Bytes(std::span<const uint16_t> words) {
    std::string out;
    out.reserve(words.size() * 2);
    for (const uint16_t w : words) {
        out += static_cast<char>(w & 0xFFu);
        out += static_cast<char>(w >> 8);
    }
    return out;
}

std::string CrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void WriteFlatHex(LinkContext& ctx, std::span<const uint16_t> words, uint32_t start) {
    const std::string path = ImageFileName(ctx, "hex");
    IntelHexWriter hex;
    hex.WriteIntelHex(start, words);
    hex.End();
    if (!Save(path, hex.Text()))
        ConsolePrintf(ctx, "Can't create HEX File %s\n", path.c_str());
}

void WriteBinary(LinkContext& ctx, const std::string& path, std::span<const uint16_t> words) {
    if (!Save(path, Bytes(words)))
        ConsolePrintf(ctx, "Can't create BIN File %s\n", path.c_str());
}

void WriteBinaries(LinkContext& ctx, std::span<const uint16_t> all, uint32_t start) {
    const uint32_t split = ctx.options.splitAddress;
    const std::string path = ImageFileName(ctx, "bin");
    if (split != 0 && split < all.size()) {
        const std::string stem = path.substr(0, path.size() - 4);
        WriteBinary(ctx, stem + "_low.bin", all.first(split));
        WriteBinary(ctx, stem + "_high.bin", all.subspan(split));
        return;
    }
    WriteBinary(ctx, path, all.subspan(start));
}

void WriteCompressed(LinkContext& ctx, std::span<const uint16_t> words, uint32_t imageSize) {
    const std::string bytes = Bytes(words);
    std::vector<uint8_t> container;
    if (MemZipCompress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                       &container) < 0) {
        LogPrintf(ctx, "!Error: Image cannot be compressed\n");
        return;
    }
    const uint64_t percent = imageSize == 0 ? 0 : uint64_t{container.size()} * 100 / (uint64_t{imageSize} * 2);
    LogPrintf(ctx, "#Image compressed to %u Bytes (%u%%)\n", static_cast<uint32_t>(container.size()),
              static_cast<uint32_t>(percent));
    if ((ctx.options.formats & FormatZBin) != 0) {
        const std::string path = ImageFileName(ctx, "z.bin");
        if (!Save(path, std::string_view(reinterpret_cast<const char*>(container.data()), container.size())))
            ConsolePrintf(ctx, "Can't create BIN File %s\n", path.c_str());
    }
    if ((ctx.options.formats & FormatZAsm) != 0) {
        const std::string path = ImageFileName(ctx, "z.s");
        if (!WriteSourceExport(ctx, path, SourceExportLabel(ctx), static_cast<uint32_t>(bytes.size()), container))
            ConsolePrintf(ctx, "Can't create SRC File %s\n", path.c_str());
    }
}

} // namespace

std::string ImageFileName(const LinkContext& ctx, const std::string& extension) {
    return PathWithoutExtension(OutputName(ctx)) + "." + extension;
}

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
    return label;
}

void WriteSegmentHex(LinkContext& ctx) {
    LogPrintf(ctx, "#Writing individual Segments...\n");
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
    const std::string path = ImageFileName(ctx, "hex");
    if (!Save(path, hex.Text()))
        ConsolePrintf(ctx, "Can't create %s\n", path.c_str());
}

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

bool WriteSourceExport(LinkContext& ctx, const std::string& path, const std::string& label,
                       uint32_t uncompressedBytes, std::span<const uint8_t> container) {
    const std::string rule(70, '=');
    const auto bytes = static_cast<uint32_t>(container.size());
    std::string text;
    char line[256];
    text += ";*" + rule + "*\\\n";
    text += ";* Autogenerated file by Bindkyv\n";
    std::snprintf(line, sizeof line, ";* File Size:    %u Bytes\n", uncompressedBytes);
    text += line;
    std::snprintf(line, sizeof line, ";* Compressed  : %u Bytes\n", bytes);
    text += line;
    text += ";*\n";
    text += ";*" + rule + "*/\n";
    std::snprintf(line, sizeof line, "_LEN\tequ\t%u\n", bytes / 2);
    text += label + line;
    text += label + ":\n\tPUBLIC\t" + label + "\n";
    text += "\n\t;\t<MagicNumber> <UncompSize.> <CompSize...>";
    const size_t words = container.size() / 2;
    for (size_t i = 0; i < words; ++i) {
        text += i % WordsPerSourceLine == 0 ? "\n\tdw\t" : ",";
        std::snprintf(line, sizeof line, "0x%04X", container[i * 2] | (container[i * 2 + 1] << 8));
        text += line;
    }
    text += "\n";
    if (!Save(path, CrLf(text))) {
        ConsolePrintf(ctx, "Can't write to %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace qor::kyvbind
