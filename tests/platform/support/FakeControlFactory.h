// A control factory and host metrics without windows: records every control asked for and
// whether it is shown, measures text as fixed-size cells and knows a few host controls.
#pragma once
#include "platform/ControlFactory.h"

#include <map>
#include <memory>
#include <vector>

namespace qor::test {

struct FakeControl {
    ControlRequest request;
    bool shown = false;
};

class FakeControlFactory : public ControlFactory {
public:
    // Classes the factory refuses to make, as a window system refuses an unknown one.
    std::vector<std::string> refusedClasses;

    ControlHandle CreateControl(const ControlRequest& request) override {
        for (const std::string& refused : refusedClasses)
            if (refused == request.className)
                return nullptr;
        controls.push_back(std::make_unique<FakeControl>(FakeControl{request, false}));
        return controls.back().get();
    }
    void ShowControl(ControlHandle control, bool show) override {
        if (control)
            static_cast<FakeControl*>(control)->shown = show;
    }

    const FakeControl* Find(uint32_t id) const {
        for (const auto& c : controls)
            if (c->request.id == id)
                return c.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<FakeControl>> controls;
};

// Every character one cell of `cell`; the host's own controls at the given corners.
class FakeHostMetrics : public DialogHostMetrics {
public:
    explicit FakeHostMetrics(PixelSize cell) : cell_(cell) {}

    PixelSize TextExtent(std::string_view text) const override {
        return {cell_.width * int(text.size()), cell_.height};
    }
    std::optional<PixelPoint> ControlOrigin(uint32_t id) const override {
        auto it = hostControls.find(id);
        if (it == hostControls.end())
            return std::nullopt;
        return it->second;
    }

    std::map<uint32_t, PixelPoint> hostControls;

private:
    PixelSize cell_;
};

} // namespace qor::test
