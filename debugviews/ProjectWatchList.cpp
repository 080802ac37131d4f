// Watch expressions between the project file and the watch list.
#include "debugviews/ProjectWatchList.h"

#include "debugviews/WatchTreeModel.h"

namespace qor {

// Buffers watch expressions in a vector while no list is attached and passes calls through to the
// list once one is. Attach saves the old list's expressions before it swaps the pointer, because
// they can't be read from it afterwards.
void ProjectWatchList::Attach(WatchTreeModel* list) {
    if (list_ != nullptr)
        kept_ = list_->Expressions();
    list_ = list;
    if (list_ != nullptr) {
        list_->LoadExpressions(kept_);
        kept_.clear();
    }
}

void ProjectWatchList::Clear() {
    kept_.clear();
    if (list_ != nullptr)
        list_->DeleteAllEntries();
}

void ProjectWatchList::Add(const std::string& expression) {
    if (list_ != nullptr)
        list_->AddExpression(expression);
    else
        kept_.push_back(expression);
}

std::vector<std::string> ProjectWatchList::Expressions() const {
    return list_ != nullptr ? list_->Expressions() : kept_;
}

} // namespace qor
