// External-name list numbered on first use.
#include "asm/object/NumberedNameList.h"

#include <iterator>

namespace qor {

void NumberedNameList::Add(std::string_view name) {
    chain_.insert(std::next(chain_.begin(), numbered_), Node{Unnumbered, std::string(name)});
}

const NumberedNameList::Node* NumberedNameList::FindAndNumber(std::string_view name) {
    for (auto it = chain_.begin(); it != chain_.end(); ++it) {
        if (it->name != name)
            continue;
        if (it->number == Unnumbered) {
            it->number = numbered_;
            chain_.splice(std::next(chain_.begin(), numbered_), chain_, it);
            ++numbered_;
        }
        return &*it;
    }
    return nullptr;
}

void NumberedNameList::Clear() {
    chain_.clear();
    numbered_ = 0;
}

} // namespace qor
