// Messages of an expression parse go to the caller's list.
#include "debug/expr/DbgExpressionSource.h"

namespace qor {

namespace {
constexpr size_t MaxMessageLength = 1024;
}

bool DbgExpressionSource::Error(const std::string& text) {
    messages_.push_back(text.substr(0, MaxMessageLength));
    return true;
}

bool DbgExpressionSource::Fatal(const std::string& text) {
    return Error(text);
}

} // namespace qor
