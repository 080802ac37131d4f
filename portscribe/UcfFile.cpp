/*
 * Moves a configuration between its record and a .ucf file, leaving the text form to WriteUcfText
 * and ReadUcfText. ReadConfigFile sorts the outcome into a status without showing anything;
 * LoadConfigFile adds the message box and changes config only for Loaded.
 */
#include "portscribe/UcfFile.h"

#include "common/BoundedFileRead.h"
#include "common/SequentialFiles.h"

namespace qor::portscribe {
namespace {

// A configuration file is a few kilobytes; anything far larger is not one.
constexpr size_t MaxConfigFileBytes = 16 * 1024 * 1024;
constexpr size_t MinConfigFileBytes = 5;

} // namespace

bool SaveConfigFile(const std::string& path, const EditedConfig& config) {
    return ReplaceFileContents(path, WriteUcfText(UcfSectionName(path), config.record));
}

UcfFileRead ReadConfigFile(const std::string& path) {
    UcfFileRead read;
    std::string text;
    std::string error;
    // The status still has its default here, Unreadable.
    if (!ReadWholeFile(path, MaxConfigFileBytes, text, error) || text.size() < MinConfigFileBytes)
        return read;
    read.content = ReadUcfText(text);
    // The error is tested first, so a file that fails after a good section header is an
    // ImportError and nothing of it is loaded.
    if (!read.content.errorText.empty()) {
        read.status = UcfFileStatus::ImportError;
        read.importError = path + ": " + read.content.errorText + " in Line " + std::to_string(read.content.errorLine);
    } else {
        read.status = read.content.sectionSeen ? UcfFileStatus::Loaded : UcfFileStatus::NoSection;
    }
    return read;
}

bool LoadConfigFile(EditedConfig& config, PromptIf& prompt, const std::string& path) {
    UcfFileRead read = ReadConfigFile(path);
    if (read.status == UcfFileStatus::ImportError)
        prompt.MessageBox(read.importError, "Import-Error", PromptButtons::Ok, PromptIcon::Error);
    if (read.status != UcfFileStatus::Loaded)
        return false;
    config.path = path;
    config.record = std::move(read.content.record);
    return true;
}

} // namespace qor::portscribe
