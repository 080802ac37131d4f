// Makes the controls of dialog templates as wx windows, children of one host window, keeping
// the template ids so that handlers and data exchange find them by id. Classes a dialog brings
// itself (a field of its own kind, the shell's full editor) are added with SetClassCreator. The
// factory also measures the host for the page host and colours what it made by the dialog
// colour rule: texts, group boxes, check and radio buttons, read-only edits and track bars on
// the dialog face, editable fields and lists in the system colours.
#pragma once
#include "platform/ControlFactory.h"

#include <functional>
#include <map>
#include <string>
#include <vector>
#include <wx/weakref.h>
#include <wx/window.h>

namespace qor {

class WxControlFactory : public ControlFactory, public DialogHostMetrics {
public:
    using Creator = std::function<wxWindow*(wxWindow* parent, const ControlRequest& request)>;

    // The factory must not outlive `host`.
    explicit WxControlFactory(wxWindow* host) : host_(host) {}

    // Makes controls of `className` (matched without regard to case) with `creator`, ahead of
    // the built-in classes.
    void SetClassCreator(const std::string& className, Creator creator);

    ControlHandle CreateControl(const ControlRequest& request) override;
    void ShowControl(ControlHandle control, bool show) override;
    PixelSize TextExtent(std::string_view text) const override;
    std::optional<PixelPoint> ControlOrigin(uint32_t id) const override;

    static wxWindow* WindowOf(ControlHandle control) { return static_cast<wxWindow*>(control); }
    // The wx id of template id `id` (0xFFFF and 0xFFFFFFFF, the "no id" of statics, become
    // wxID_ANY).
    static wxWindowID WxIdOf(uint32_t id);

    // Class names that no creator knew, in the order asked for.
    const std::vector<std::string>& UnknownClasses() const { return unknownClasses_; }

    // Gives the host and the controls made so far the current dialog colours.
    void ApplyDialogColours();

private:
    struct Made {
        wxWeakRef<wxWindow> window;
        std::string className; // the registered name
        uint32_t style = 0;
    };

    wxWindow* host_;
    static void ApplyColour(const Made& made, const wxColour& face);

    std::map<std::string, Creator> creators_; // lower-case class names
    std::vector<Made> made_;
    std::vector<std::string> unknownClasses_;
};

} // namespace qor
