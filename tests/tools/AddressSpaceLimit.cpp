/*
 * Forks, limits the child's address space to what it has already mapped plus the allowance, runs
 * the body there and hands the verdict back as the exit status.
 */
#include "tests/tools/AddressSpaceLimit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

namespace qor::test {
namespace {

// VmSize of /proc/self/status: what the process has mapped, sanitizer reservations included.
size_t MappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmSize:")) {
            return std::stoull(line.substr(7)) * 1024;
        }
    }
    return 0;
}

} // namespace

bool SucceedsWithinAddressSpace(size_t bytes, const std::function<bool()>& body) {
    // Output still buffered here would be copied into the child and written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        const size_t mapped = MappedBytes();
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = mapped + bytes;
        // Without a known size or a working limit the body must not run, or it would pass
        // unlimited.
        if (mapped == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(3);
        }
        const bool succeeded = body();
        std::fflush(nullptr);
        ::_exit(succeeded ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // A child ended by a signal fails the first condition.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace qor::test
