// What the IDE hands the toolchain for a build: its folders and include paths, the option
// word, the project's AES key and regions, and the status, progress and prompt services of
// the window around it. The IDE implements it over its main frame; headless drivers and tests
// implement it by recording what the assembler reports.
#pragma once
#include "asm/base/AesRegionList.h"
#include "common/Key128.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class FolderListings;
struct FileStatus;
struct IncludeSearch;

class BuildEnvironment {
public:
    // The largest trace FIFO a trace driver may ask for, in 16-bit words.
    static constexpr int MaxTraceFifoWords = 500;

    virtual ~BuildEnvironment() = default;

    std::string projectFolder;
    std::string outputFolder; // ends with a separator
    std::vector<std::string> includePaths;
    uint32_t optionWord = 0; // bits 0-1: the option that $OPTION names
    Key128 aesKey;
    AesRegionList aesRegions;
    // The listings of the folders include files are looked for in, kept by a build for all of
    // its assemblies: its include folders do not change while it runs, and a project of
    // thousands of sources must not read them again for each. Null: each assembly reads them.
    FolderListings* buildListings = nullptr;

    virtual void ShowStatus(const std::string& text) = 0;
    virtual void BeginProgress(int total) = 0;
    virtual void SetProgress(int position) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // Byte i (0 to 3) of the application's version number.
    virtual uint8_t AppVersionByte(int i) const;
    // Makes the text the IDE's current target profile (after $TARGET parsed it).
    virtual void ApplyTargetProfile(const std::string& profileText) = 0;
    virtual bool IsProjectLoaded() const = 0;
    // Expands the IDE's $(NAME) user variables.
    virtual std::string ExpandUserVariables(const std::string& text) const { return text; }

    // The selected trace driver's size and its FIFO size in words; false without a driver,
    // and false with a message when the driver asks for more than MaxTraceFifoWords.
    bool GetTraceFifo(int& driverSize, int& fifoSize);
    // The output folder followed by the file name of the path.
    std::string OutputPathFor(std::string_view path) const;
    // Resolves the name of an include statement against the current folder, the project
    // folder and the include paths; on success the name holds the file's path (and the status,
    // when given, that of a file a search found: see qor::ResolveIncludeName).
    bool ResolveIncludeName(std::string& name, std::string_view currentFolder, FileStatus* status = nullptr) const;
    // Where that look-up searches: the project folder, the include paths, the user variables.
    IncludeSearch MakeIncludeSearch() const;

protected:
    // The trace driver the IDE has selected: its size and FIFO size; false when none is.
    virtual bool SelectedTraceDriver(int& driverSize, int& fifoSize) const = 0;
};

} // namespace qor
