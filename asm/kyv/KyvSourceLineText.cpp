// The text of a line of the C source that compiler output refers to, for C-source trace
// records. The file comes from the build's read cache and its lines are kept for the next call.
#include "asm/kyv/CAsm16.h"

#include "common/Paths.h"
#include "common/SequentialFiles.h"

namespace qor {
namespace {

// The leading decimal number of a text (blanks skipped, an optional sign), or 0.
int64_t LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < (int64_t{1} << 40))
            value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

} // namespace

std::string CAsm16::SourceLineText(const std::string& lineNumber) {
    const int64_t n = LeadingNumber(lineNumber);
    if (n <= 0 || trace_.currentCFile.empty())
        return {};
    if (cSourceName_ != trace_.currentCFile) {
        cSourceName_ = trace_.currentCFile;
        cSourceLines_.clear();
        const std::string path = ResolveExistingPath(cSourceName_);
        const SequentialReadCache::CachedFile* file = path.empty() ? nullptr : readCache_.Get(path);
        if (file)
            file->Read(cSourceLines_);
    }
    if (static_cast<uint64_t>(n) > cSourceLines_.size())
        return {};
    return cSourceLines_[static_cast<size_t>(n - 1)];
}

} // namespace qor
