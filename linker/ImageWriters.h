// The image files of a link: the per-segment HEX file (qorhex), and from the flat image the
// flat HEX file, the plain or split binary, the compressed binary and its assembler-source
// export. Each goes to the link's writer path (OutputFiles.h), which writes it only when the
// whole link succeeded.
#pragma once
#include "linker/LinkContext.h"

#include <span>
#include <string>
#include <vector>

namespace qor::kyvbind {

// The output name with its extension replaced (or a '.' and the extension appended).
std::string ImageFileName(const LinkContext& ctx, const std::string& extension);

// qorhex: every segment with initialised words at its base.
void WriteSegmentHex(LinkContext& ctx);

// flathex, bin, zbin and zasm from ctx.image, as the format set asks.
void WriteImageFiles(LinkContext& ctx);

// Every image file name the options ask for (HEX, binaries, compressed, sealed, DFU), whether
// or not the link gets as far as writing it.
std::vector<std::string> ImageFileNamesAsked(const LinkContext& ctx);

// The compressed image as assembler source with CR LF line ends: a header comment,
// "<label>_LEN", the label and one "dw" line per 16 words of the container.
std::string SourceExportText(const std::string& label, uint32_t uncompressedBytes, std::span<const uint8_t> container);

// The label of the source export: from -S, else the letters, digits and underscores of the
// output name's file part from its first letter or underscore on; the fallback when none.
std::string SourceExportLabel(const LinkContext& ctx);
inline constexpr const char* FallbackSourceExportLabel = "image";

} // namespace qor::kyvbind
