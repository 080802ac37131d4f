// The decisions of OpenDocumentFile, in the order they are taken.
#include "shell/documents/OpenDocument.h"

#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"

namespace qor {

const char* const FileOpenFilter =
    "C or asm relocatable file (*.c;*.s)|*.c;*.s|Include or Wyx file (*.h;*.inc;*.wyx)|*.h;*.inc;*.wyx|"
    "Stand-alone assembly source file (*.src)|*.src|All files (*.*)|*.*||";

namespace {

// A text no longer than the count comes back whole, so short names need no check by the caller.
std::string LastChars(const std::string& text, size_t count) {
    return text.size() <= count ? text : text.substr(text.size() - count);
}

DocumentId OpenInTab(const std::string& path, OpenDocumentContext& c) {
    DocumentId document = c.documents.OpenDocument(path);
    c.documents.RestoreBreakpointMarkers();
    return document;
}

// Each way out returns 0, since an object file or library never becomes a document. A file already
// in the project is passed over without a question.
DocumentId OfferToProject(const std::string& path, OpenDocumentContext& c) {
    FrameProjectIf& frame = c.frame;
    if (frame.IsFileInProject(path))
        return 0;
    int answer = c.prompt.MessageBox("Add file " + path + " to the current project?", "Qorlan", PromptButtons::YesNo,
                                     PromptIcon::Question);
    if (answer != PromptYes)
        return 0;
    frame.AddFileToProject(path);
    if (!frame.LibraryMode())
        frame.DeleteHexFile();
    frame.ClearBuildCurrent();
    // Saved after the file was added, so that the stored project includes it.
    frame.SaveProject();
    return 0;
}

} // namespace

void ReportCannotOpen(PromptIf& prompt, const std::string& path) {
    prompt.MessageBox(path + ": cannot open file", "Qorlan", PromptButtons::Ok, PromptIcon::Error);
}

bool FileOpenAccepts(const std::string& path) {
    return PathExtension(path) != "dcp";
}

DocumentId OpenDocumentFile(const std::string& path, OpenDocumentContext& c) {
    if (path.empty())
        return 0;
    FrameProjectIf& frame = c.frame;

    std::string extension = AsciiUpperCopy(PathExtension(path));
    if (extension == "O" || extension == "A")
        return OfferToProject(path, c);

    // A path this short has no room for a name before ".dcp", so it goes straight to a tab and
    // skips the later questions.
    if (path.size() <= 4)
        return OpenInTab(path, c);
    // Tested before the check that the file exists, so a missing project file is left to
    // OpenProject and never offered as an empty file.
    if (AsciiUpperCopy(LastChars(path, 4)) == ".DCP") {
        frame.OpenProject(path);
        return 0;
    }

    // The kind is the last three characters without their dot: "boot.src" gives "SRC". For
    // "boot.s" they are "T.S", whose ending ".S" sets plainS and turns the kind into "SRC" as
    // well, so plainS is what tells the two apart from here on.
    std::string kind = AsciiUpperCopy(LastChars(path, 3));
    bool plainS = LastChars(kind, 2) == ".S";
    if (plainS)
        kind = "SRC";

    // Only a missing file enters here. The linked listing is a product of the build, so it gets a
    // message in place of the offer to create it. A file created here goes on through the steps
    // below like one that was there before.
    if (ResolveExistingPath(path).empty()) {
        std::string listing = frame.LinkedListingPath();
        if (!listing.empty() && StrEqualNoCase(path, listing)) {
            c.prompt.MessageBox("No disassembly available if errors in Build", "Qorlan", PromptButtons::Ok,
                                PromptIcon::Information);
            return 0;
        }
        int answer =
            c.prompt.MessageBox("File does not exist:\r\n" + path + "\r\nShould Qorlan create an empty file now?",
                                "Qorlan", PromptButtons::YesNo, PromptIcon::Question);
        if (answer != PromptYes)
            return 0;
        if (!CreateEmptyFile(path)) {
            c.prompt.MessageBox("Unable to create empty file\r\n" + path, "Qorlan", PromptButtons::Ok,
                                PromptIcon::Error);
            return 0;
        }
    }

    // Other kinds need no project decision; "main.c" ends in "N.C" and opens in a tab here.
    if (kind != "SRC" && kind != "INC" && kind != "WYX")
        return OpenInTab(path, c);

    std::string programName = frame.AssemblerProjectName();
    // A ".s" file opened while a project is open skips this block and just gets a tab.
    if ((!frame.ProjectOpen() || !plainS) && frame.SymbolDirectoryHasModules()) {
        std::string program = frame.AssemblerProjectFolder() + programName;
        // The loaded program's own source is only shown. Going on would ask to load a new project
        // or open the same program again.
        if (!programName.empty() && (IsSameFile(path, program + ".src") || IsSameFile(path, program + ".s")))
            return c.documents.OpenDocument(path);
        // Answering No opens nothing at all. Yes unloads the program, after which a ".src" file
        // becomes the new assembler project, while a ".s" file only opens in a tab.
        if (kind == "SRC" && !frame.ProjectOpen() && !programName.empty()) {
            int answer = c.prompt.MessageBox("Assembly project " + programName + " is loaded\nLoad new project?",
                                             "Qorlan", PromptButtons::YesNo, PromptIcon::Question);
            if (answer != PromptYes)
                return 0;
            frame.CloseAssemblerProject();
        }
    }

    // The open project is closed before the assembler project takes its place, and the source then
    // opens in a tab like any other file.
    if (kind == "SRC" && !plainS) {
        frame.CloseProject();
        frame.OpenAssemblerProject(path);
        c.recentFileFlag = true;
    }
    return OpenInTab(path, c);
}

} // namespace qor
