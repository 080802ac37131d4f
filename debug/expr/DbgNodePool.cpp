// Resetting the arena and interning identifier texts.
#include "debug/expr/DbgNodePool.h"

namespace qor {

void DbgNodePool::Reset() {
    pool_.Reset();
    root_ = nullptr;
    formatKind_ = 0;
    formatDigits_ = -1;
}

const char* DbgNodePool::Intern(std::string_view text) {
    const char* stored = pool_.Intern(text, true);
    if (stored == nullptr)
        throw std::bad_alloc();
    return stored;
}

} // namespace qor
