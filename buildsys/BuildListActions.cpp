// Messages, annotations and the double-click of the build list.
#include "buildsys/BuildListActions.h"

#include "buildsys/BuildListNavigation.h"
#include "buildsys/BuildMessage.h"
#include "buildsys/BuildMessageStore.h"
#include "common/Paths.h"

namespace qor {
namespace {

// Turns lines of the build log into editor annotations and into places to open. TargetOfBuildLine
// decides from the text alone where a line leads, and OpenSelectedLine carries that out through
// the host. UpdateBuildMessages refills the store from the log before it annotates the open
// documents from it. savedSelection_ links the two: opening a diagnostic sets it, and a later
// update may select that line again.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

BuildLineTarget TargetOfBuildLine(std::string_view text) {
    BuildLineTarget target;
    if (StartsWith(text, "Compiling ") || StartsWith(text, "Optimizing ")) {
        // A quoted name runs to the closing quote and may hold blanks; a bare one ends at the
        // first blank, which also cuts off the time suffix: "Compiling main.c (0.52 +0.010)" gives
        // main.c.
        std::string_view name = text.substr(text.find(' ') + 1);
        if (!name.empty() && name[0] == '"') {
            name.remove_prefix(1);
            name = name.substr(0, name.find('"'));
        } else {
            name = name.substr(0, name.find(' '));
        }
        target.kind = BuildLineTarget::Kind::OpenFile;
        target.file = std::string(name);
        return target;
    }
    BuildMessage message;
    // The "!" is checked first because the fallback in ParseBuildMessage also accepts an unmarked
    // line with "(N):".
    if (!StartsWith(text, "!") || !ParseBuildMessage(message, text))
        return target;
    // Without a macro place the target is the message's own path, cut from behind its mark: "!W2
    // main.c" loses four characters, "!E main.c" three. Otherwise the macro's place is the target.
    if (message.expansionLine < 1) {
        const bool leveledWarning = message.location.size() > 2 && message.location[1] == 'W' &&
                                    message.location[2] >= '0' && message.location[2] <= '9';
        const size_t markLength = leveledWarning ? 4 : 3;
        target.file = message.location.size() > markLength ? message.location.substr(markLength) : std::string();
        target.line = message.line;
    } else {
        target.file = message.expansionFile;
        target.line = message.expansionLine;
    }
    target.kind = target.file.find("<cmdarg>") != std::string::npos ? BuildLineTarget::Kind::UserVariableFormat
                                                                    : BuildLineTarget::Kind::ShowLine;
    return target;
}

BuildListActions::BuildListActions(BuildLog& log, FileLineMessages& store, BuildListHostIf& host, PromptIf& prompt)
    : log_(log), store_(store), host_(host), prompt_(prompt) {}

void BuildListActions::UpdateBuildMessages(bool selectLast) {
    host_.FocusBuildTab();
    const std::string projectFolder = host_.ProjectFolder();
    CollectBuildMessages(log_.Lines(), projectFolder, store_);
    BuildListIf* list = log_.List();
    if (list && list->Count() > 0) {
        // Selecting the last line scrolls to it; clearing the selection then leaves it in view but
        // unmarked.
        if (selectLast) {
            list->Select(list->Count() - 1);
            list->Select(-1);
        } else {
            list->Select(savedSelection_);
        }
    }
    host_.ForEachDocument([&](const std::string& path) {
        // The reset comes before the lookup, so a document that no longer has messages loses its
        // old annotations.
        host_.ResetAnnotations(path);
        const std::vector<FileLineMessages::LineEntry>* entries =
            store_.FindFile(PathMakeRelative(path, projectFolder));
        if (!entries)
            return;
        for (const FileLineMessages::LineEntry& entry : *entries)
            host_.AddAnnotation(path, entry.text, entry.kind, entry.line);
    });
    if (list)
        list->Repaint();
}

void BuildListActions::OpenSelectedLine() {
    BuildListIf* list = log_.List();
    if (!list)
        return;
    const int selection = list->Selection();
    if (selection < 0 || selection >= list->Count())
        return;
    const BuildLineTarget target = TargetOfBuildLine(list->ItemText(selection));
    if (target.kind == BuildLineTarget::Kind::None)
        return;
    const std::string projectFolder = host_.ProjectFolder();
    if (target.kind == BuildLineTarget::Kind::OpenFile) {
        host_.OpenDocumentFile(PathMakeAbsolute(projectFolder, target.file));
        return;
    }
    // Saved only for diagnostics, and even when the file then fails to open.
    savedSelection_ = selection;
    if (target.kind == BuildLineTarget::Kind::UserVariableFormat) {
        prompt_.MessageBox("The C compiler did not accept the user variables format\nPlease check Settings", "Qorlan",
                           PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    if (host_.OpenDocumentFile(PathMakeAbsolute(projectFolder, target.file)))
        host_.ShowLocatedLine(target.line - 1);
}

void BuildListActions::GotoNextBuildEntry(bool previous) {
    BuildListIf* list = log_.List();
    if (!list)
        return;
    const std::optional<ListStep> step = NextListStep(BuildPaneTab::Build, *list, previous);
    if (!step)
        return;
    // OpenSelectedLine reads the list's selection, so the item must be selected first.
    list->Select(step->index);
    if (step->activate)
        OpenSelectedLine();
}

} // namespace qor
