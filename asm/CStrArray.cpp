// Text array growing in fixed steps.
#include "asm/CStrArray.h"

namespace qor {

void CStrArray::Add(std::string_view text)
{
    if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + GrowStep);
    items_.emplace_back(text);
}

void CStrArray::SetCapacity(size_t n)
{
    if (n > items_.capacity()) items_.reserve(n);
}

} // namespace qor
