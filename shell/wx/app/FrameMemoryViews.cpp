// The frame's memory views; see FrameMemoryViews.h.
#include "shell/wx/app/FrameMemoryViews.h"

namespace qor {

FrameMemoryViews::~FrameMemoryViews() {
    CloseAll();
}

void FrameMemoryViews::Open(bool newWindow, const std::optional<std::string>& expression, const std::string& title,
                            const std::string& folder) {
    // A weak reference turns null when its window is destroyed. The dead ones are dropped first,
    // so that front() is a living window and size() counts only living ones.
    std::erase_if(views_, [](const wxWeakRef<CMemoryView>& view) { return !view; });
    CMemoryView* view = nullptr;
    if (!newWindow && !views_.empty()) {
        view = views_.front();
    } else {
        view = new CMemoryView(parent_, env_, clock_, history_, files_, title, folder);
        views_.push_back(view);
    }
    // A given expression is always set. Without one, null is passed to a new window or to the only
    // one; with two open and no new one asked for, the first keeps what it shows.
    if (expression)
        view->SetExpression(&*expression, 0);
    else if (newWindow || views_.size() == 1)
        view->SetExpression(nullptr, 0);
    view->Show();
    view->Raise();
}

void FrameMemoryViews::CloseAll() {
    for (const wxWeakRef<CMemoryView>& view : views_)
        if (view)
            view->Destroy();
    // Forgets the windows at once, so the next Open makes a new one.
    views_.clear();
}

void FrameMemoryViews::Refresh() {
    for (const wxWeakRef<CMemoryView>& view : views_)
        if (view && view->IsShown()) {
            // The model is read again before the window shows it; hidden views are passed over.
            view->Model().Refresh();
            view->ShowModel();
        }
}

} // namespace qor
