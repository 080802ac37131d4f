// Running Kyvbind and judging its output. Kyvbind prints only its errors and the messages it
// marks with "!" (without the "!"), so nearly every line it prints fails the link.
#include "buildsys/LinkStep.h"

#include "buildsys/BuildHost.h"
#include "common/Paths.h"
#include "common/RemoveFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace qor {

namespace {

// A response file holding the key option, readable only by the user, removed when it goes out
// of scope so that no path out of the link leaves the key on disk.
class KeyResponseFile {
public:
    KeyResponseFile() = default;
    KeyResponseFile(const KeyResponseFile&) = delete;
    KeyResponseFile& operator=(const KeyResponseFile&) = delete;
    ~KeyResponseFile() { Remove(); }

    // False with the reason in `error` when the file cannot be written.
    bool Write(const std::string& argument, std::string& error) {
        // Kyvbind reads one argument per line.
        if (argument.find_first_of("\r\n") != std::string::npos) {
            error = "The AES key text holds a line break";
            return false;
        }
        std::error_code folderError;
        std::string pattern = (std::filesystem::temp_directory_path(folderError) / "qorlan-key-XXXXXX").string();
        if (folderError) {
            error = "No folder for temporary files: " + folderError.message();
            return false;
        }
        // mkstemp creates the file with mode 0600.
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            error = "Cannot create the key file for Kyvbind: " + std::string(std::strerror(errno));
            return false;
        }
        path_ = pattern;
        const std::string text = argument + "\n";
        size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = "Cannot write the key file for Kyvbind: " + std::string(std::strerror(errno));
                ::close(fd);
                return false;
            }
            written += static_cast<size_t>(n);
        }
        if (::close(fd) != 0) {
            error = "Cannot write the key file for Kyvbind: " + std::string(std::strerror(errno));
            return false;
        }
        return true;
    }

    const std::string& Path() const { return path_; }

    void Remove() {
        if (!path_.empty())
            ::unlink(path_.c_str());
        path_.clear();
    }

private:
    std::string path_;
};

} // namespace

std::string LinkerCommandText(const LinkerCommand& command) {
    std::vector<std::string> shown = command.argv;
    if (command.keyIndex < shown.size())
        shown[command.keyIndex] = "-A<hidden>";
    return ToolCommandText(shown);
}

bool RunLinker(BuildHost& host, const LinkStepTarget& target, const LinkPlacement& placement,
               std::vector<std::string>& output) {
    LinkerCommand command = BuildLinkerCommand(host, target, placement, output);
    if (!command.valid) {
        output.push_back(command.error);
        return false;
    }
    // A link that fails before it writes must not leave the last build's image and map behind
    // to be read as this build's.
    RemoveFileIfPresent(command.imagePath);
    RemoveFileIfPresent(PathWithoutExtension(command.imagePath) + ".mp");

    KeyResponseFile keyFile;
    if (command.keyIndex < command.argv.size()) {
        std::string error;
        if (!keyFile.Write(command.argv[command.keyIndex], error)) {
            output.push_back("!E " + error);
            return false;
        }
        command.argv[command.keyIndex] = "@" + keyFile.Path();
    }

    ToolCommand tool;
    tool.argv = std::move(command.argv);
    tool.folder = command.outputFolder;
    std::vector<std::string> lines;
    const ToolRunResult result = host.RunTool(tool, lines);
    keyFile.Remove();

    bool failed = !result.ran;
    for (std::string& line : lines) {
        if (result.ran && line.rfind("!W", 0) != 0) {
            failed = true;
            if (line.rfind('_', 0) != 0)
                line.insert(0, "!E ");
        }
        output.push_back(std::move(line));
    }
    if (!failed) {
        const std::string exitFailure = ToolEndFailure(result);
        if (!exitFailure.empty()) {
            output.push_back("!E " + PathFileName(tool.argv[0]) + ": " + exitFailure);
            failed = true;
        }
    }
    if (failed)
        RemoveFileIfPresent(command.imagePath);
    return !failed;
}

} // namespace qor
