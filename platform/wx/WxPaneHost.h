// The frame's dockable panes over one wxAuiManager: the document notebook in the centre and
// named panes docked around it, which the user may float, dock and hide. Pane names are the
// keys under which the layout is saved and under which the View commands toggle them.
#pragma once
#include "platform/Palette.h"

#include <functional>
#include <map>
#include <string>
#include <wx/aui/framemanager.h>
#include <wx/frame.h>

namespace qor {

enum class PaneDock { Left, Right, Top, Bottom };

// Lives no longer than the frame (its destructor detaches the manager from the frame).
class WxPaneHost {
public:
    explicit WxPaneHost(wxFrame* frame);
    ~WxPaneHost();
    WxPaneHost(const WxPaneHost&) = delete;
    WxPaneHost& operator=(const WxPaneHost&) = delete;

    void SetCentre(wxWindow* window);
    // False when a pane of that name exists already.
    bool AddPane(const std::string& name, wxWindow* window, const std::string& caption, PaneDock dock);
    bool HasPane(const std::string& name) const;
    wxWindow* PaneWindow(const std::string& name) const;
    bool Show(const std::string& name, bool show);
    bool IsShown(const std::string& name) const;
    // Shows a hidden pane and hides a shown one; false when there is no such pane.
    bool Toggle(const std::string& name);
    // A docked pane at least as wide as its window needs: the next dock made takes that width,
    // and a shown dock narrower than it widens now (the user may make it narrower again).
    void FitWidth(const std::string& name, int width);
    bool IsFloating(const std::string& name) const;
    // What a pane shows is made once, just before the pane first shows (through Show, Toggle or
    // a layout loaded), or now when it shows already: a pane hidden at start costs nothing until
    // it is asked for.
    void MakeOnFirstShow(const std::string& name, std::function<void()> make);

    std::string SaveLayout() const;
    bool LoadLayout(const std::string& layout);

    void ApplyPalette(const Palette& palette);
    wxAuiManager& Manager() { return manager_; }

private:
    void KeepDockedSize(wxAuiPaneInfo& info) const;
    void MakeIfPending(const std::string& name);

    // wx offers its pane look-ups only as non-const members.
    mutable wxAuiManager manager_;
    std::map<std::string, std::function<void()>> makeOnShow_;
};

} // namespace qor
