/*
 * Loads and stores whole text files as vectors of lines, leaving the file work to the sequential
 * reader and writer.
 */
#include "common/LineListFiles.h"

#include "common/SequentialFiles.h"

namespace qor {

bool ReadTextFileLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    SequentialReadFile file;
    if (!file.Open(path))
        return false;
    file.Read(lines); // false only for an empty file, which is still read
    return true;
}

bool WriteTextFileLines(const std::vector<std::string>& lines, const std::string& path, bool skipEmpty) {
    SequentialWriteFile file;
    for (const std::string& line : lines) {
        if (skipEmpty && line.empty())
            continue;
        if (!file.AppendLine(line))
            return false;
    }
    // The path is first used here, so a failed append returns before the target is touched.
    return file.WriteToFile(path);
}

} // namespace qor
