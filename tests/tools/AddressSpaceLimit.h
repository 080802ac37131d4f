// Runs part of a test in a child process whose address space may grow only by a given number of
// bytes, so that a test shows that something is refused before memory for it is taken: an
// allocation beyond the limit fails, which ends the child (a sanitizer reports it, the C++
// runtime throws), and the test sees a failed run instead of a slow one.
#pragma once
#include <cstddef>
#include <functional>

namespace qor::test {

// True when `body` returned true in a child limited to its current address space plus `bytes`.
bool SucceedsWithinAddressSpace(size_t bytes, const std::function<bool()>& body);

} // namespace qor::test
