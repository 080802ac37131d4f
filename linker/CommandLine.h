// The command line: the option table, its parser, response files and the usage text.
// `kyvbind [options] files...`: the first argument that does not begin with '-' ends the
// options. An argument "@file" in place of an option or a file name is replaced by the
// lines of that file (one argument per line), so that the IDE can pass a key without putting
// it on a command line that other users can read.
#pragma once
#include "linker/LinkContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor::kyvbind {

// Handler results.
inline constexpr int OptionConsumed = 256;
inline constexpr int OptionNotConsumed = 0;
inline constexpr int OptionRejected = 1;

using OptionHandler = int (*)(LinkContext& ctx, const char* parameter);

// Flags word: action kind in the top four bits, parameter kind in bits 26-27.
inline constexpr uint32_t OptionCallHandler = 0x10000000u;
inline constexpr uint32_t OptionParameterRequired = 0x08000000u;
inline constexpr uint32_t OptionParameterOptional = 0x04000000u;

struct OptionDescriptor {
    const char* name; // none ends the table
    uint32_t flags;
    void* target; // not used by this table
    OptionHandler handler;
    const char* help;
};

// The option table, ended by an entry without a name.
const OptionDescriptor* LinkerOptionTable();

enum ParseResult : int {
    ParseOk = 0,
    ParseUnknownArgument = 1,
    ParseMissingParameter = 2,
    ParseUnexpectedParameter = 3,
    ParseUsage = 6,
    ParseAmbiguous = 9,
    ParseFileNotFound = 10,
    ParseTooManyResponseFiles = 11,
};

// Parses the arguments after the program's own; fills the context's options and `files`
// (the objects and libraries named after the options). Messages go through the log.
int ParseCommandLine(LinkContext& ctx, const std::vector<std::string>& arguments, std::vector<std::string>& files);

// "Kyvbind - Linker for QOR Kyv V5.147\n"
const char* VersionLine();
std::string UsageText();

// The arguments as the log may show them: the -A key replaced by "<hidden>".
std::vector<std::string> ArgumentsForLog(const std::vector<std::string>& arguments);

} // namespace qor::kyvbind
