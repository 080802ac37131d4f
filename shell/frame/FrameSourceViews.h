// The editor's source views as the output pane and the build pane's debugger commands reach
// them: opening a file the way the application does, and marking, selecting or centring a line
// of the active view.
#pragma once
#include "debug/views/SourceViewIf.h"

#include <functional>

namespace qor {

class CQorView;

class FrameSourceViews : public SourceViewIf {
public:
    // `open` opens (or activates) a file as File Open does; `activeView` is null without one.
    FrameSourceViews(std::function<bool(const std::string&)> open, std::function<CQorView*()> activeView)
        : open_(std::move(open)), activeView_(std::move(activeView)) {}

    bool GetActiveSourceView(ActiveSourceView& view) const override;
    bool OpenDocumentFile(const std::string& path) override;
    void ShowLocatedLine(int32_t line) override;
    void SelectLine(int32_t line) override;
    void RefreshDebugMarkers() override;
    void ShowLineCentered(int32_t line) override;
    void FocusActiveView() override;

private:
    CQorView* Active() const { return activeView_ ? activeView_() : nullptr; }

    std::function<bool(const std::string&)> open_;
    std::function<CQorView*()> activeView_;
};

} // namespace qor
