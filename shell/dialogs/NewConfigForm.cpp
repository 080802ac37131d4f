/*
 * Turns the name and folder fields of a new configuration into its final name, its stored folder
 * and its absolute folder. Confirm checks the name first, then the folder, and creates the folder
 * last. The stored folder is set before the creation, so the results belong together only after
 * Confirm has returned true.
 */
#include "shell/dialogs/NewConfigForm.h"

#include "common/Folders.h"
#include "common/Paths.h"

#include <algorithm>

namespace qor {

namespace {

// The result is a view into the caller's text and must not outlive it; a text of blanks alone
// comes back empty.
std::string_view TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string NewConfigForm::FolderForName(std::string_view name) {
    std::string folder(name);
    // Works byte by byte: "a b.c" gives "a_b_c", and a UTF-8 letter of two bytes gives two '_'.
    for (char& c : folder) {
        bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
        if (!keep)
            c = '_';
    }
    return folder;
}

bool NewConfigForm::Confirm(std::string_view name, std::string_view folder, PromptIf& prompt) {
    std::string trimmed(TrimBlanks(name));
    // The trimmed name is compared, so " Rel " is taken when "Rel" exists.
    if (trimmed.empty() || std::find(existing_.begin(), existing_.end(), trimmed) != existing_.end()) {
        prompt.MessageBox("configuration name blank or already defined", "New Configuration", PromptButtons::Ok,
                          PromptIcon::Warning);
        return false;
    }
    if (folder.empty())
        return false;
    std::string stored(folder);
    // A final '/' is a separator as well: "out/rel/" must not become "out\rel\\".
    if (stored.back() != '\\' && stored.back() != '/')
        stored += '\\';
    std::replace(stored.begin(), stored.end(), '/', '\\');
    storedFolder_ = stored;
    std::string absolute = PathMakeAbsolute(projectFolder_, stored);
    if (!absolute.empty() && absolute.back() != '/')
        absolute += '/';
    if (!IsFolder(absolute) && !CreateFolderPath(absolute)) {
        prompt.MessageBox(absolute, " folder creation failed", PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    name_ = trimmed;
    folder_ = absolute;
    return true;
}

} // namespace qor
