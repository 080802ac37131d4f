// The folder-built menus; see FolderMenu.h.
#include "shell/menus/FolderMenu.h"

#include "common/BoundedFileRead.h"
#include "common/TextHelpers.h"
#include "common/VersionInfo.h"
#include "shell/menus/PdfTitleAuthor.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

namespace {

namespace fs = std::filesystem;

// A desktop entry is a few lines; anything larger is not one.
constexpr size_t MaxDesktopEntryBytes = 64 * 1024;

// Bare names without the folder's path; callers put the folder in front again.
struct FolderEntries {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// The folder's regular files and sub-folders (links followed), each sorted by name: the
// folder's own order means nothing on this system, and ids should not change from run to run.
FolderEntries ListFolder(const std::string& folder) {
    FolderEntries entries;
    std::error_code error;
    // Errors go to `error` instead of being thrown: a folder that can't be opened gives no
    // entries, and a failure midway keeps those read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // Names starting with a dot are left out for folders only; a file such as ".x.pdf" is
        // still listed. An entry whose type can't be read, such as a broken link, answers false to
        // both tests and is dropped.
        if (it->is_directory(typeError)) {
            if (!name.empty() && name[0] != '.')
                entries.folders.push_back(name);
        } else if (it->is_regular_file(typeError)) {
            entries.files.push_back(name);
        }
    }
    std::sort(entries.files.begin(), entries.files.end());
    std::sort(entries.folders.begin(), entries.folders.end());
    return entries;
}

// The name must be longer than the extension, which rejects a file called just ".pdf" and keeps
// the subtraction from wrapping. Case is ignored, so "Guide.PDF" matches ".pdf".
bool HasExtension(const std::string& name, std::string_view extension) {
    return name.size() > extension.size() &&
           StrEqualNoCase(std::string_view(name).substr(name.size() - extension.size()), extension);
}

// A single "&" in menu text marks the access key, so "R&D" has to become "R&&D" to be shown as
// written.
std::string DoubleAmpersands(const std::string& text) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '&')
            out.push_back('&');
    }
    return out;
}

// Turns the tree into popup items level by level. A node with id 0 is a folder and becomes a
// submenu, unless nothing came out of its children.
std::vector<PopupItem> BuildItems(const std::vector<FolderMenuNode>& list) {
    std::vector<PopupItem> items;
    for (const FolderMenuNode& node : list) {
        std::string text = node.text;
        // The file name is added before the ampersands are doubled, so that one inside the name is
        // doubled too.
        if (node.duplicate)
            text += " (" + node.name + ")";
        text = DoubleAmpersands(text);
        if (node.id != 0) {
            items.push_back(PopupCommand(static_cast<int>(node.id), text));
        } else {
            std::vector<PopupItem> children = BuildItems(node.children);
            if (!children.empty())
                items.push_back(PopupSubMenu(text, std::move(children)));
        }
    }
    return items;
}

// Depth-first search that builds the path on the way back: the match sets "b.pdf", then the
// enclosing level makes it "sub/b.pdf". Folders all carry id 0, so callers must turn that id away
// first. `path` is unchanged when nothing is found.
const FolderMenuNode* FindIn(const std::vector<FolderMenuNode>& list, CommandId id, std::string& path) {
    for (const FolderMenuNode& node : list) {
        if (node.id == id) {
            path = node.name;
            return &node;
        }
        if (const FolderMenuNode* found = FindIn(node.children, id, path)) {
            path = node.name + "/" + path;
            return found;
        }
    }
    return nullptr;
}

// Splits an Exec line as the desktop-entry rules do: blanks separate, double quotes group with
// backslash escapes inside; "%%" is a percent sign and every other field code is dropped.
std::vector<std::string> SplitExec(std::string_view line) {
    std::vector<std::string> argv;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes blanks and percent signs are plain text. A quote left open runs to the end
        // of the line and its word is still kept.
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < line.size())
                word.push_back(line[++i]);
            else
                word.push_back(c);
        } else if (c == '"') {
            // Setting inWord here lets an empty pair of quotes yield an empty argument.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                argv.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '%' && i + 1 < line.size()) {
            // A dropped field code doesn't start a word, so "tool %f" gives just "tool", while
            // "--in=%f" gives "--in=". A percent sign at the very end of the line is kept as text.
            if (line[++i] == '%') {
                word.push_back('%');
                inWord = true;
            }
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord)
        argv.push_back(word);
    return argv;
}

} // namespace

bool ReadDesktopEntry(const std::string& path, std::string& name, std::vector<std::string>& argv) {
    std::string text, error;
    if (!ReadWholeFile(path, MaxDesktopEntryBytes, text, error))
        return false;
    bool inEntry = false;
    std::string exec;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // For a last line without a line break this passes the end of the text and ends the loop.
        start = end + 1;
        if (!line.empty() && line[0] == '[') {
            // Other groups may hold Name and Exec lines of their own; these are skipped until the
            // main group's header is met.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        // The first Name wins, while a later Exec replaces an earlier one. A name already set by
        // the caller would be kept, so it should come in empty. Translated names such as
        // "Name[de]=" don't match.
        if (line.substr(0, 5) == "Name=" && name.empty())
            name.assign(line.substr(5));
        else if (line.substr(0, 5) == "Exec=")
            exec.assign(line.substr(5));
    }
    argv = SplitExec(exec);
    return !argv.empty();
}

bool FolderMenu::Prepare(const std::string& rootFolder, CommandId firstId) {
    if (prepared_)
        return !nodes_.empty();
    // Set before the scan, so a folder that gave nothing is not scanned again; the arguments of
    // later calls are ignored.
    prepared_ = true;
    root_ = rootFolder;
    // Paths are made by plain joining from here on, so each folder string has to end in a slash.
    if (!root_.empty() && root_.back() != '/')
        root_ += '/';
    CommandId nextId = firstId;
    return ScanFolder(root_, nodes_, nextId);
}

// Numbers the folder's own files first, then each sub-folder in turn. With first id 12001, "a.pdf"
// gets 12001 and "sub/b.pdf" 12002. The first id must not be 0, since that value marks a folder.
bool FolderMenu::ScanFolder(const std::string& folder, std::vector<FolderMenuNode>& list, CommandId& nextId) {
    ScanFiles(folder, list, nextId);
    for (const std::string& name : ListFolder(folder).folders) {
        FolderMenuNode node;
        node.text = node.name = name;
        // A folder dropped here has used no ids, because each id taken goes with an inserted
        // entry.
        if (!ScanFolder(folder + name + "/", node.children, nextId))
            continue;
        // Folders come after every file, sorted by name among themselves.
        auto at = std::find_if(list.begin(), list.end(),
                               [&name](const FolderMenuNode& other) { return other.id == 0 && other.name > name; });
        list.insert(at, std::move(node));
    }
    return !list.empty();
}

// Keeps the files ahead of the folders and in text order, stopping at the first folder or greater
// text. Equal texts are passed over, so the new entry lands behind them; since they lie side by
// side, each one met is marked along with the new one.
void FolderMenu::InsertFile(std::vector<FolderMenuNode>& list, FolderMenuNode node) const {
    auto at = list.begin();
    for (; at != list.end() && at->id != 0; ++at) {
        if (at->text > node.text)
            break;
        if (at->text == node.text && MarksDuplicates())
            at->duplicate = node.duplicate = true;
    }
    list.insert(at, std::move(node));
}

const FolderMenuNode* FolderMenu::FindMenuNode(CommandId id) const {
    std::string path;
    return id == 0 ? nullptr : FindIn(nodes_, id, path);
}

std::string FolderMenu::RelativePath(CommandId id) const {
    std::string path;
    return id != 0 && FindIn(nodes_, id, path) ? path : std::string();
}

std::vector<PopupItem> FolderMenu::Items() const {
    return BuildItems(nodes_);
}

void DocumentationMenu::ScanFiles(const std::string& folder, std::vector<FolderMenuNode>& list, CommandId& nextId) {
    const std::vector<std::string> files = ListFolder(folder).files;
    // One full pass per extension, so every PDF gets a lower id than any CHM file, whatever the
    // order of their names.
    for (const std::string_view extension : {".pdf", ".chm"}) {
        for (const std::string& file : files) {
            if (!HasExtension(file, extension))
                continue;
            FolderMenuNode node;
            node.id = nextId++;
            node.name = file;
            if (extension == ".chm") {
                // Cuts at the last dot only: "a.b.chm" is shown as "a.b".
                node.text = file.substr(0, file.rfind('.'));
            } else {
                std::string title, author;
                node.text = ReadPdfTitleAuthorFile(folder + file, title, author) ? title : file + " (protected?)";
            }
            InsertFile(list, std::move(node));
        }
    }
}

bool DocumentationMenu::AppendTo(std::vector<PopupItem>& popup) const {
    if (Empty())
        return false;
    for (PopupItem& item : Items())
        popup.push_back(std::move(item));
    return true;
}

bool DocumentationMenu::OpenDocumentationItem(CommandId id, const LaunchFunction& launch) const {
    const std::string relative = RelativePath(id);
    if (relative.empty())
        return false;
    // Root() already ends in a slash. The result says only that the id had an entry; the
    // launcher's answer is not passed on.
    launch({"xdg-open", Root() + relative});
    return true;
}

void ToolsMenu::ScanFiles(const std::string& folder, std::vector<FolderMenuNode>& list, CommandId& nextId) {
    const std::vector<std::string> files = ListFolder(folder).files;
    for (const std::string& file : files) {
        const std::string path = folder + file;
        std::error_code error;
        const fs::perms permissions = fs::status(path, error).permissions();
        constexpr fs::perms anyExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        // Desktop entries wait for the second loop even when marked executable, so they aren't
        // listed twice. The error test matters because a failed status reports unknown
        // permissions, whose bits would pass the mask.
        if (HasExtension(file, ".desktop") || error || (permissions & anyExecute) == fs::perms::none)
            continue;
        FolderMenuNode node;
        node.id = nextId++;
        node.name = file;
        node.argv = {path};
        VersionInfo version;
        if (!version.Load(path) || !version.ReadVersionString("ProductName", node.text))
            node.text = file;
        InsertFile(list, std::move(node));
    }
    for (const std::string& file : files) {
        // A fresh node for each file is needed, as ReadDesktopEntry keeps a name that is already
        // set.
        FolderMenuNode node;
        if (!HasExtension(file, ".desktop") || !ReadDesktopEntry(folder + file, node.text, node.argv))
            continue;
        // The id is taken only after the entry was read, so rejected files leave no gaps.
        node.id = nextId++;
        node.name = file;
        InsertFile(list, std::move(node));
    }
}

std::optional<std::vector<PopupItem>> ToolsMenu::CreatePopup() const {
    if (Empty())
        return std::nullopt;
    return Items();
}

bool ToolsMenu::OpenToolsItem(CommandId id, const LaunchFunction& launch) const {
    const FolderMenuNode* node = FindMenuNode(id);
    // The stored argv is passed on as it is; an unknown id stops before the launcher is called.
    return node && launch(node->argv);
}

} // namespace qor
