// The file dialogs the engines and models ask for (open or save a file), as an interface: the
// GUI shows a native dialog, tests answer from a script. The request carries what a dialog of
// either toolkit needs; the answer is the chosen path, or none when the user cancelled.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor {

struct FileChooserRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    std::string title;
    // (description, pattern) pairs, e.g. ("All Files", "*.*"), the first one shown first.
    std::vector<std::pair<std::string, std::string>> filters;
    std::string defaultExtension; // without the dot; added to a typed name that has none
    std::string folder;           // where the dialog starts
    std::string fileName;         // the proposed name
    bool confirmOverwrite = false;
};

class FileChooserIf {
public:
    virtual ~FileChooserIf() = default;
    virtual std::optional<std::string> ChooseFile(const FileChooserRequest& request) = 0;
};

} // namespace qor
