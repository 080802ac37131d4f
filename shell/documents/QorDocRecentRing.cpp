// The recently-used ring: a circle of documents linked both ways. From the head (the most
// recent) the older links lead through the documents by falling recency back to the head; the
// head's newer link is the oldest document.
#include "shell/documents/QorDoc.h"

namespace qor {

void CQorDoc::MakeMostRecent(RecentDocumentRing& owner) {
    if (ringOwner_ == &owner && owner.head_ == this)
        return;
    UnlinkRecent();
    if (CQorDoc* head = owner.head_) {
        older_ = head;
        newer_ = head->newer_;
        newer_->older_ = this;
        head->newer_ = this;
    }
    owner.head_ = this;
    ringOwner_ = &owner;
}

// When the head leaves, the next most recent document (its older neighbour) becomes the head,
// so that the ring keeps its order by recency.
void CQorDoc::UnlinkRecent() {
    if (ringOwner_ && ringOwner_->head_ == this)
        ringOwner_->head_ = older_ == this ? nullptr : older_;
    newer_->older_ = older_;
    older_->newer_ = newer_;
    older_ = this;
    newer_ = this;
    ringOwner_ = nullptr;
}

} // namespace qor
