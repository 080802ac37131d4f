// A folder of one step's own inside the configuration's output folder, for files the step's
// tools write and the step reads back (the C tools' argument files, preprocessed text and
// assembler text). Its name is unique to the run, so two builds at once never share a file and
// nothing the user keeps beside the sources is ever written or removed; it goes, with what is
// left in it, when the step ends.
#pragma once
#include <string>

namespace qor {

class BuildScratchFolder {
public:
    BuildScratchFolder() = default;
    BuildScratchFolder(const BuildScratchFolder&) = delete;
    BuildScratchFolder& operator=(const BuildScratchFolder&) = delete;
    ~BuildScratchFolder() { Remove(); }

    // Makes "<parent>.<prefix>XXXXXX/" (mode 0700); false with the reason in `error`.
    bool Create(const std::string& parent, const std::string& prefix, std::string& error);
    // The folder, ending with '/'; empty before Create.
    const std::string& Path() const { return path_; }
    void Remove();

private:
    std::string path_;
};

} // namespace qor
