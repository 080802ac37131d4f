// The link's messages and its log. Every message of the linker is one of three kinds, each with
// its own call: an error (the log and standard output; the link fails), a progress line (the
// log, with the time since the log was opened in front) and a plain log line. The IDE reads
// only standard output, so whatever makes a link fail must be an error, and whatever is an
// error fails the link.
// The log is the .link file, or standard output with -V or when the file cannot be created.
#pragma once
#include "linker/LinkContext.h"

#include <string>

namespace qor::kyvbind {

void LinkError(LinkContext& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LinkProgress(LinkContext& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LinkLog(LinkContext& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Opens the log file; standard output when it cannot be created. Its opening is the zero of
// the time stamps.
void OpenLogFile(LinkContext& ctx, const std::string& path);

// The log's name for an output name: the extension replaced by "link".
std::string LogFileName(const std::string& outputName);

} // namespace qor::kyvbind
