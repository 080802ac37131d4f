/*
 * Jumps between a source line and its listing line, starting from the active view.
 * ToggleSourceListing picks the direction: a listing goes to ListingToSource, a source is looked
 * up and handed to ShowListingLine. Both open the target before calling ShowLine, which acts on
 * whatever view is active by then. Look-ups use the build service when a project is open and the
 * program's symbol directory otherwise.
 */
#include "shell/documents/ToggleSourceListing.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/SourceDocuments.h"
#include "common/TextHelpers.h"
#include "platform/Prompt.h"
#include "shell/documents/QorDoc.h"
#include "shell/documents/QorDocTemplate.h"
#include "shell/documents/QorView.h"
#include "shell/documents/ShellDocuments.h"

namespace qor {

namespace {

constexpr const char* Caption = "Qorlan";

void ShowLine(const SourceListingParts& p, int line) {
    if (CQorView* view = p.activeView())
        view->Editor().ShowLineCentered(line);
}

void ListingToSource(const SourceListingParts& p, CQorView& view, int current, int line) {
    // The listing's first line is its title; a look-up there asks for the line below it.
    const int at = current == 0 ? 1 : current;
    std::string file;
    int sourceLine = -1;
    if (!p.project.ProjectOpen()) {
        if (const ProgramSymbolDirectory* directory = p.programDirectory())
            directory->SourceLineAt(file, at, sourceLine, false);
    } else {
        // The linked listing is asked first; only when it names no file is the line looked up by
        // the path of the listing shown.
        file = p.build.SourceNearLinkedListingLine(at, sourceLine);
        if (file.empty())
            file = p.build.FindSourceLine(view.Document().Path(), at, sourceLine);
    }
    if (file.empty() || !p.openDocument(file))
        return;
    ShowLine(p, line == -1 ? sourceLine : line);
}

void ShowListingLine(const SourceListingParts& p, CQorView& view, int current, const std::string& listing,
                     int listingLine, int line) {
    if (listingLine < 0)
        return;
    // Compared before the listing is opened, while the view and line still describe the place the
    // user jumps from. The callback may be unset, which counts as nothing recorded.
    const LocatedPlace located = p.located ? p.located() : LocatedPlace{};
    const bool fromLocatedLine =
        !located.path.empty() && located.path == view.Document().Path() && located.line == current;
    if (!p.openDocument(listing))
        return;
    // Fetched again because opening the listing changes the active view.
    CQorView* shown = p.activeView();
    if (fromLocatedLine && shown)
        p.views.locatedListing = {shown, listingLine};
    else
        p.views.locatedListing = {};
    ShowLine(p, line == -1 ? listingLine : line);
}

bool IsCFile(const std::string& path) {
    return HasSuffixNoCase(path, ".c") || HasSuffixNoCase(path, ".h");
}

} // namespace

// Each round after the first follows a build that the user asked for, so the command repeats
// only while the user answers Yes.
void ToggleSourceListing(const SourceListingParts& p, int line) {
    for (;;) {
        // Read anew in each round, since the active view and its selection may have changed during
        // a build.
        CQorView* view = p.activeView();
        if (!view)
            return;
        IEditorControl& editor = view->Editor();
        // With a selection over several lines, its first line is the one looked up.
        const int current = editor.LineFromPosition(editor.GetSelectionStart());
        if (view->IsListing()) {
            ListingToSource(p, *view, current, line);
            return;
        }
        const std::string path = view->Document().Path();
        std::string listing;
        int listingLine = -1;
        if (!p.project.ProjectOpen()) {
            ShellDocuments documents(p.views.documents);
            const std::string source = FindOpenAssemblerSource(documents);
            if (source.empty())
                return;
            // The parts are joined as they are, so the folder must end in a separator: "/work/"
            // and "blink" give "/work/blink.lis" for an ".s" source.
            listing = p.project.AssemblerProjectFolder() + p.project.AssemblerProjectName() +
                      (HasSuffixNoCase(source, ".s") ? ".lis" : ".lst");
            if (const ProgramSymbolDirectory* directory = p.programDirectory())
                listingLine = directory->LineIndexOf(path, current, false);
            // Without a symbol directory listingLine is still -1, and ShowListingLine returns
            // without opening anything.
            ShowListingLine(p, *view, current, listing, listingLine, line);
            return;
        }
        listing = p.project.LinkedListingPath();
        const ListingLookup found = p.build.LinkedListingLineOf(path, current, listingLine);
        if (found == ListingLookup::Cancelled)
            return;
        // Only None leads on to the source's own assembler listing. The listing path is replaced
        // only if a line is found there.
        if (found == ListingLookup::None) {
            std::string assemblerListing;
            listingLine = p.build.FindListingLine(path, current, assemblerListing);
            if (listingLine >= 0)
                listing = assemblerListing;
        }
        if (listingLine >= 0) {
            ShowListingLine(p, *view, current, listing, listingLine, line);
            return;
        }
        // C files end here without the offer to build; the message appears only after a failed
        // build.
        if (IsCFile(path)) {
            if (p.build.LastBuildFailed())
                p.prompt.MessageBox(CDisassemblyNotAvailableText, Caption, PromptButtons::Ok, PromptIcon::Warning);
            return;
        }
        // The offer to build is reached only for a file that is not assembled, and never during a
        // debug session.
        if (p.build.IsFileAssembled(path) || p.views.documents.Frame().DebugSessionRunning()) {
            p.prompt.MessageBox(NoMatchingListingLineText, Caption, PromptButtons::Ok, PromptIcon::Warning);
            return;
        }
        if (p.prompt.MessageBox(BrowseInfoNotAvailableText, Caption, PromptButtons::YesNo, PromptIcon::Question) !=
            PromptYes)
            return;
        p.build.BuildProject(true);
    }
}

} // namespace qor
