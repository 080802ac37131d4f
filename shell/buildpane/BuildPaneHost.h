// What the build pane asks of the frame around it: the documents (open, locate, annotate), the
// project folder and the image path of the active configuration. The frame implements it over
// its documents; tests record the calls.
#pragma once
#include "buildsys/BuildListActions.h"

#include <string>

namespace qor {

class IEditorControl;

class BuildPaneHostIf : public BuildListHostIf {
public:
    // The editor of the active source view, or null.
    virtual IEditorControl* ActiveEditor() = 0;
    // Forgets the view and line last located from the build or find list; that view repaints.
    virtual void ForgetLocatedView() = 0;
    // The image file of the active configuration; its map and debug file lie beside it.
    virtual std::string ImagePath() const = 0;
};

} // namespace qor
