// The document navigator's list; see NavigatorModel.h.
#include "shell/documents/NavigatorModel.h"

#include "shell/documents/QorDoc.h"

namespace qor {

std::vector<CQorDoc*> DocumentsByRecentUse(CQorDoc* first) {
    std::vector<CQorDoc*> documents;
    // A ring that never comes back is cut after as many steps as it could hold documents.
    for (CQorDoc* document = first; document; document = document->OlderDocument()) {
        // The document is added before the ring test, so a document alone in its ring, whose older
        // neighbour is itself, gives a list of one.
        documents.push_back(document);
        if (document->OlderDocument() == first)
            break;
        if (documents.size() > 100000)
            break;
    }
    return documents;
}

// A count of 0 leaves the selection empty. With three documents Ctrl+Tab starts at index 1, the
// one used before the current, and Ctrl+Shift+Tab at index 2.
NavigatorModel::NavigatorModel(size_t count, bool fromLast) : count_(count) {
    if (count == 1)
        selection_ = 0;
    else if (count > 1)
        selection_ = fromLast ? count - 1 : 1;
}

void NavigatorModel::KeyDown(Key key, bool shift, bool repeat) {
    // The first ending wins: the release of Ctrl that follows Escape or Enter changes nothing
    // more.
    if (ended_)
        return;
    if (key == Key::Escape || key == Key::Enter) {
        ended_ = true;
        return;
    }
    if (key != Key::Tab || repeat || !selection_)
        return;
    const size_t mark = *selection_;
    // With three items Tab goes from 2 to 0 and Shift+Tab from 0 to 2. The zero test comes first
    // because the index is unsigned.
    selection_ = shift ? (mark == 0 ? count_ - 1 : mark - 1) : (mark + 1 >= count_ ? 0 : mark + 1);
}

void NavigatorModel::KeyUp(Key key) {
    if (key == Key::Ctrl)
        ended_ = true;
}

void NavigatorModel::Click(std::optional<size_t> index) {
    // An index past the end is treated like a click beside the items, and the list stays open.
    if (ended_ || !index || *index >= count_)
        return;
    selection_ = index;
    ended_ = true;
}

} // namespace qor
