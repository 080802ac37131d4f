// How the link tells its owner that the target was lost, and asks whether the user wants to stop
// a wait. The debugger redraws its bar and answers ESC; the programmer has its own. The link
// calls OnLinkLost once for each loss and polls AbortRequested at least every millisecond while
// it waits for the target.
#pragma once

namespace qor {

class CQorComIf {
public:
    virtual ~CQorComIf() = default;
    virtual void OnLinkLost() {}
    virtual bool AbortRequested() { return false; }
};

} // namespace qor
