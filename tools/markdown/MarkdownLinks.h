// What a clicked link of a page does. Web addresses go to the desktop's browser; "file?text"
// opens a source file of the include folders at the first place that holds the text; every
// other target ("~name" included, which jumps to a documented name's source) goes to the
// documentation pages.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

enum class LinkActionKind {
    Browser,    // http:// or https://
    SourceFile, // a file of the include folders, at a text
    Locate,     // "~name": the source of a documented name, through the page generator
    DocPage,    // any other target: a generated documentation page
};

struct LinkAction {
    LinkActionKind kind = LinkActionKind::DocPage;
    std::string target;
    std::string path; // SourceFile: the file found
    std::string text; // SourceFile: the text to show, may be empty
};

// Only a plain file name (no folder, not "." or "..") is looked for, and only in the include
// folders; a "file?text" target whose file is not found there is a page target like any other.
LinkAction DecideLinkAction(std::string_view target, const std::vector<std::string>& includeFolders);

// The source files the IDE has, as a page's links reach them: implemented by the pane that holds
// the viewer over its open documents.
class MarkdownSourcesIf {
public:
    virtual ~MarkdownSourcesIf() = default;
    virtual std::vector<std::string> IncludeFolders() const = 0;
    // Opens the file in an editor (or activates it); false when it cannot be opened.
    virtual bool OpenDocument(const std::string& path) = 0;
    // Searches the text from the start of the open document; on a hit the editor gets the focus
    // with the caret on the match and its line centred. False when the text is not there.
    virtual bool ShowText(const std::string& path, const std::string& text) = 0;
};

// Where a followed link goes.
class MarkdownLinkHostIf {
public:
    virtual ~MarkdownLinkHostIf() = default;
    virtual bool OpenInBrowser(const std::string& url) = 0;
    // Null when the viewer has no source files to open.
    virtual MarkdownSourcesIf* Sources() = 0;
    virtual bool GenerateDocPage(const std::string& target) = 0;
};

// Follows a link: true when something was shown or opened.
bool FollowLink(MarkdownLinkHostIf& host, const std::string& target);

} // namespace qor
