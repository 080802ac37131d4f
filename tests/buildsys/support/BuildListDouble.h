// A build list of texts for the tests, with the owner that hands it out.
#pragma once
#include "buildsys/BuildList.h"

#include <string>
#include <vector>

namespace qor::test {

// Keeps the build list in memory and counts the calls made on it, so a test can check both the
// content and how it came about. A reset empties the texts and the selection but leaves the
// recorded history.
struct BuildListDouble : BuildListIf {
    std::vector<std::string> items;
    int selection = -1;
    std::vector<int> selections; // every Select call, in order
    int resets = 0;
    int shown = 0;
    int repaints = 0;

    void ResetContent() override {
        items.clear();
        selection = -1;
        ++resets;
    }
    void AppendAndShow(std::string_view text) override {
        items.emplace_back(text);
        ++shown;
    }
    int Count() const override { return static_cast<int>(items.size()); }
    std::string ItemText(int index) const override { return items.at(static_cast<size_t>(index)); }
    int Selection() const override { return selection; }
    void Select(int index) override {
        selection = index;
        selections.push_back(index);
    }
    void Repaint() override { ++repaints; }
};

struct BuildListOwnerDouble : BuildListOwnerIf {
    BuildListOwnerDouble(int id, BuildListIf& list) : id_(id), list_(list) {}
    // Any other control id gives null. The list is only referred to, so it must outlive this
    // owner.
    BuildListIf* FindList(int controlId) override { return controlId == id_ ? &list_ : nullptr; }

private:
    int id_;
    BuildListIf& list_;
};

} // namespace qor::test
