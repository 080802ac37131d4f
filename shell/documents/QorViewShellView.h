// A source view of the frame as the debugger views see it (ShellViewIf): its document's path,
// whether it shows a listing, its caret line and the execution marker.
#pragma once
#include "debugviews/ShellViewIf.h"

namespace qor {

class CQorView;

class QorViewShellView : public ShellViewIf {
public:
    explicit QorViewShellView(CQorView& view) : view_(view) {}

    std::string DocumentPath() const override;
    bool IsListing() const override;
    int32_t CaretLine() const override;
    void ShowExecutionLine(int32_t line, int marker) override;

private:
    CQorView& view_;
};

} // namespace qor
