// The eFuse file of a Cxxx project: the text proposed for it (the AES key as the one active
// setting, the other settings offered commented out), its name beside the HEX file, and its save
// with CR LF line ends, readable by its owner only since it holds the key.
#pragma once
#include <string>

namespace qor {

// What the "Generate EFU File" dialog starts with.
struct EfuFileProposal {
    std::string fileName; // "<HEX file base>.sealed.efu"
    std::string folder;   // where the save chooser starts
    std::string text;     // the eight lines, CR LF ended
};

// `keyText` is "0x" and 32 upper-case hex digits.
std::string EfuFileText(const std::string& projectName, const std::string& keyText);
std::string EfuFileName(const std::string& hexFile);

// Writes the text with every line ended by CR LF (CRs in it dropped first); false when the file
// could not be written, which leaves an existing file as it was.
bool SaveEfuFile(const std::string& path, const std::string& text);

} // namespace qor
