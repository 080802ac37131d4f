// The selected bytes of a text.
#include "debugviews/TextDrag.h"

#include <algorithm>

namespace qor {

std::string SelectedTextDrag::DragBytes() const {
    const size_t first = std::min({anchor_, caret_, text_.size()});
    const size_t end = std::min(std::max(anchor_, caret_), text_.size());
    return text_.substr(first, end - first);
}

} // namespace qor
