// The rule of "Select File Type": the name field serves the five kinds of project file and is
// off for "Other file (not part of Project)", which needs no name; OK waits for a name otherwise.
// Every choice updates the dialog, the assembler kinds included, so that an assembler file can
// never be confirmed without a name after "Other file" was chosen.
#pragma once
#include <string>

namespace qor {

class FileTypeForm {
public:
    // The choices in the order of the radio buttons.
    enum Choice { CSource, CHeader, KyvSource, Include, WyxSource, Other };

    explicit FileTypeForm(int choice = CSource) : choice_(choice) {}

    void SetChoice(int choice) { choice_ = choice; }
    void SetName(std::string name) { name_ = std::move(name); }

    int ChoiceIndex() const { return choice_; }
    const std::string& Name() const { return name_; }
    bool NameEnabled() const { return choice_ != Other; }
    bool OkEnabled() const { return choice_ == Other || !name_.empty(); }

private:
    int choice_;
    std::string name_;
};

} // namespace qor
