// The debug bar's window as its model sees it: controls by id with their texts, colours, checks
// and shown and enabled states; an id in `missing` has no control.
#pragma once
#include "debugviews/DebugBarModel.h"

#include <map>
#include <set>
#include <string>

namespace qor::test {

class RecordingBarView : public DebugBarViewIf {
public:
    std::set<int> missing;
    std::map<int, bool> shown, enabled, checked;
    std::map<int, std::string> text;
    std::map<int, uint32_t> colour;
    std::map<int, int> items;

    bool HasControl(int id) const override { return missing.count(id) == 0; }
    bool IsControlShown(int id) const override {
        auto found = shown.find(id);
        return found == shown.end() || found->second;
    }
    void ShowControl(int id, bool flag) override { shown[id] = flag; }
    void EnableControl(int id, bool flag) override { enabled[id] = flag; }
    std::string ControlText(int id) const override {
        auto found = text.find(id);
        return found == text.end() ? std::string() : found->second;
    }
    void SetControlText(int id, const std::string& value) override { text[id] = value; }
    void SetTextColour(int id, uint32_t value) override { colour[id] = value; }
    void SetCheck(int id, bool flag) override { checked[id] = flag; }
    int ControlItemCount(int id) const override {
        auto found = items.find(id);
        return found == items.end() ? 0 : found->second;
    }
};

} // namespace qor::test
