// The link's one message function and its log. Every message of the linker passes through
// LogPrintf: a format starting with '#' is a progress line and gets the elapsed time in front;
// a message starting with '!' is an error that also goes to standard output (without the '!').
// The log is the .link file, or standard output with -V or when the file cannot be created.
#pragma once
#include "linker/LinkContext.h"

#include <string>

namespace qor::kyvbind {

void LogPrintf(LinkContext& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Error lines that go to standard output only (and fail the link).
void ConsolePrintf(LinkContext& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Opens the log file; standard output when it cannot be created. Its opening is the zero of
// the time stamps.
void OpenLogFile(LinkContext& ctx, const std::string& path);

// The log's name for an output name: the extension replaced by "link".
std::string LogFileName(const std::string& outputName);

} // namespace qor::kyvbind
