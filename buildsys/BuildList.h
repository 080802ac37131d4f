// The list a build log is shown in (the build pane's list box, control 1467) as the engines see
// it, and the pane that owns it. The GUI implements both with wx; the build runs headless
// without a list, and tests use a list of texts.
#pragma once
#include <string>
#include <string_view>

namespace qor {

class BuildListIf {
public:
    virtual ~BuildListIf() = default;
    virtual void ResetContent() = 0;
    // Adds the text as the last item, makes it the top visible one and repaints at once: the
    // build runs on the user-interface thread, so nothing else would show the progress.
    virtual void AppendAndShow(std::string_view text) = 0;
    virtual int Count() const = 0;
    virtual std::string ItemText(int index) const = 0;
    // The selected item; -1 when none is.
    virtual int Selection() const = 0;
    // Selects the item and scrolls it into view; -1 clears the selection.
    virtual void Select(int index) = 0;
    virtual void Repaint() = 0;
};

class BuildListOwnerIf {
public:
    virtual ~BuildListOwnerIf() = default;
    // The owner's list with that control id; null while there is none.
    virtual BuildListIf* FindList(int controlId) = 0;
};

} // namespace qor
