// The chooser among several code locations of one source line as the "Select Use Context" dialog
// (124): one row per location, named by its program ("Kyv" for the main program) and the file its
// scope list names first.
#pragma once
#include "debug/info/SourceLineLookupIf.h"

#include <functional>
#include <string>

class wxWindow;

namespace qor {

class WxLocationChooser : public LocationChooserIf {
public:
    // The rows' files are shown from the project folder of the moment.
    WxLocationChooser(wxWindow* parent, std::function<std::string()> projectFolder)
        : parent_(parent), projectFolder_(std::move(projectFolder)) {}

    bool ChooseLocation(const SourceLocationList& locations, size_t& chosen) override;

private:
    wxWindow* parent_;
    std::function<std::string()> projectFolder_;
};

} // namespace qor
