// "qortool zfed pack|unpack IN OUT": the compressed-block container that compressed images and
// compressed Wyx programs use, as a file tool.
#include "Commands.h"
#include "common/MemZip.h"

#include <cstdio>

namespace qor::tool {

// Reads the whole input into memory, converts it and writes the result only when the conversion
// succeeded, so a failed conversion leaves OUT untouched. Because the input is read completely
// first, IN and OUT may name the same file. Bad usage gives status 2, any later failure 1.
int CmdZfed(const Args& args) {
    if (args.size() != 3 || (args[0] != "pack" && args[0] != "unpack")) {
        std::fprintf(stderr, "usage: qortool zfed pack|unpack IN OUT\n");
        return 2;
    }
    std::string input;
    if (!ReadWholeFile(args[1], input))
        return 1;
    // Only a view of input's bytes, so input must stay unchanged until the conversion is done.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    std::vector<uint8_t> result;
    if (args[0] == "pack") {
        if (MemZipCompress(bytes, &result) < 0) {
            std::fprintf(stderr, "qortool: %s cannot be compressed into a block\n", args[1].c_str());
            return 1;
        }
    } else {
        std::string error;
        if (!MemZipDecompress(bytes, result, error)) {
            std::fprintf(stderr, "qortool: %s: %s\n", args[1].c_str(), error.c_str());
            return 1;
        }
    }
    if (!WriteWholeFile(args[2], std::string(result.begin(), result.end())))
        return 1;
    std::printf("%s: %zu bytes -> %s: %zu bytes\n", args[1].c_str(), input.size(), args[2].c_str(), result.size());
    return 0;
}

} // namespace qor::tool
