/*
 * Builds the window caption, adding the separator only when a document title follows it.
 */
#include "shell/frame/MainFrameTitle.h"

namespace qor {

std::string MainFrameTitle(std::string_view frameTitle, std::string_view activeDocumentTitle) {
    std::string title(frameTitle);
    if (!activeDocumentTitle.empty()) {
        title += " - ";
        title += activeDocumentTitle;
    }
    return title;
}

} // namespace qor
