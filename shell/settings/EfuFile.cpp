/*
 * Builds the text and the name proposed for an eFuse file and writes the text, edited or not, with
 * uniform line ends. The three functions share no state.
 */
#include "shell/settings/EfuFile.h"

#include "common/Paths.h"
#include "common/SequentialFiles.h"

namespace qor {

std::string EfuFileText(const std::string& projectName, const std::string& keyText) {
    return ";\r\n"
           "; eFuse file for project " +
           projectName +
           "\r\n"
           ";\r\n"
           "; WatchDog=0\t; Enable Watchdog\r\n"
           "AES = " +
           keyText +
           "\r\n"
           "; Secured = 1\t; Secure session (recommended!!)\r\n"
           "; MidiOutEnable = 1\t; Enable MidiOut during Host Boot (QORC210/QORC220B)\r\n"
           "; SSSBootEnable = 1\t; Enable Host Boot over Serial Slave Synchronous interface "
           "(QORC210/QORC220B)\r\n";
}

std::string EfuFileName(const std::string& hexFile) {
    return PathBaseName(hexFile) + ".sealed.efu";
}

// A CR is added before each LF after the old ones are dropped, so mixed input comes out even:
// "a\r\nb\n" becomes "a\r\nb\r\n". A last line without LF gets no line end.
bool SaveEfuFile(const std::string& path, const std::string& text) {
    std::string data;
    data.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            data += '\r';
        data += c;
    }
    return ReplaceFileContents(PathToFileSystem(path), data, FileReaders::OwnerOnly);
}

} // namespace qor
