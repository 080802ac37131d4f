// The image files of a link: the per-segment HEX file (qorhex), and from the flat image the
// flat HEX file, the plain or split binary, the compressed binary and its assembler-source
// export. Every file is written to a temporary and renamed, so a failed link never leaves a
// half-written image behind.
#pragma once
#include "linker/LinkContext.h"

#include <span>
#include <string>

namespace qor::kyvbind {

// The output name with its extension replaced (or a '.' and the extension appended).
std::string ImageFileName(const LinkContext& ctx, const std::string& extension);

// qorhex: every segment with initialised words at its base.
void WriteSegmentHex(LinkContext& ctx);

// flathex, bin, zbin and zasm from ctx.image, as the format set asks.
void WriteImageFiles(LinkContext& ctx);

// The compressed image as assembler source: a header comment, "<label>_LEN", the label and one
// "dw" line per 16 words of the container. Prints its own message and returns false on failure.
bool WriteSourceExport(LinkContext& ctx, const std::string& path, const std::string& label,
                       uint32_t uncompressedBytes, std::span<const uint8_t> container);

// The label of the source export: from -S, else the output name's file part.
std::string SourceExportLabel(const LinkContext& ctx);

} // namespace qor::kyvbind
