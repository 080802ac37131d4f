/*
 * Sorts a link's target into one of the actions and carries it out through the host.
 * DecideLinkAction tests for a web address first, then for a source file, and falls back to the
 * page kinds. FollowLink gives it the host's include folders and calls the host or its sources for
 * the kind it answers.
 */
#include "tools/markdown/MarkdownLinks.h"

#include "common/Paths.h"

namespace qor {

namespace {

bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

} // namespace

LinkAction DecideLinkAction(std::string_view target, const std::vector<std::string>& includeFolders) {
    LinkAction action;
    action.target = std::string(target);
    if (target.starts_with("http://") || target.starts_with("https://")) {
        action.kind = LinkActionKind::Browser;
        return action;
    }
    // The search starts at 1, so a leading '?' does not split off an empty name. "a.h?x?y" splits
    // at the first one into "a.h" and "x?y".
    const size_t question = target.size() > 1 ? target.find('?', 1) : std::string_view::npos;
    if (question != std::string_view::npos && IsPlainFileName(target.substr(0, question))) {
        std::string name(target.substr(0, question));
        FileStatus status;
        if (FindFileInDirectories(includeFolders, name, &status) && status.kind == FileStatus::Kind::File) {
            action.kind = LinkActionKind::SourceFile;
            action.path = std::move(name);
            action.text = std::string(target.substr(question + 1));
            return action;
        }
    }
    action.kind = target.starts_with('~') ? LinkActionKind::Locate : LinkActionKind::DocPage;
    return action;
}

bool FollowLink(MarkdownLinkHostIf& host, const std::string& target) {
    MarkdownSourcesIf* sources = host.Sources();
    // Without sources the folder list is empty; the SourceFile case uses the pointer unchecked and
    // relies on no file being found then.
    const LinkAction action =
        DecideLinkAction(target, sources ? sources->IncludeFolders() : std::vector<std::string>{});
    switch (action.kind) {
    case LinkActionKind::Browser:
        return host.OpenInBrowser(action.target);
    case LinkActionKind::SourceFile: {
        const bool opened = sources->OpenDocument(action.path);
        // A text that is not found still answers true, as the file is open by then.
        if (opened && !action.text.empty() && sources->ShowText(action.path, action.text))
            return true;
        return opened;
    }
    case LinkActionKind::Locate:
    case LinkActionKind::DocPage:
        break;
    }
    return host.GenerateDocPage(action.target);
}

} // namespace qor
