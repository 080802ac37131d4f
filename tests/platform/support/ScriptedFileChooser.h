// A file chooser that records every request and answers with a set path (or a cancel).
#pragma once
#include "platform/FileChooser.h"

#include <optional>
#include <string>
#include <vector>

namespace qor::test {

class ScriptedFileChooser : public FileChooserIf {
public:
    std::optional<std::string> ChooseFile(const FileChooserRequest& request) override {
        requests.push_back(request);
        return answer;
    }
    std::vector<FileChooserRequest> requests;
    std::optional<std::string> answer;
};

} // namespace qor::test
