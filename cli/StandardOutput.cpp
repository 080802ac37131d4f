#include "cli/StandardOutput.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace qor::cli {

int ExitStatusAfterOutput(std::string_view program, int status, int failure) {
    // A full device fails only when the buffers are flushed; an earlier failed write leaves the
    // stream's state or the file's error flag set.
    std::cout.flush();
    const bool streamFailed = !std::cout;
    const bool fileFailed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (!streamFailed && !fileFailed)
        return status;
    std::cerr << program << ": cannot write to standard output\n";
    return std::max(status, failure);
}

} // namespace qor::cli
