// The Markdown viewer window: paints the page model (MarkdownPage) double-buffered, scrolls it
// vertically with the scroll bar and the wheel, passes the mouse on, drags and copies selected
// text, and follows links: web addresses in the desktop's browser, "file?text" in the editor
// through the host's MarkdownSourcesIf, everything else through the documentation pages.
#pragma once
#include "shell/wx/markdown/WxMarkdownMeasurer.h"
#include "tools/docs/DocPageGenerator.h"
#include "tools/markdown/MarkdownColours.h"
#include "tools/markdown/MarkdownLinks.h"
#include "tools/markdown/MarkdownPage.h"

#include <optional>
#include <string>
#include <wx/window.h>

class wxDC;

namespace qor {

class CMarkdownComponent : public wxWindow, private MarkdownLinkHostIf {
public:
    // The one command of the context menu.
    static constexpr int CopyCommand = 1001;

    CMarkdownComponent(wxWindow* parent, wxWindowID id = wxID_ANY);

    // A new page in the history, shown from the top.
    void SetMarkdownText(const std::string& text);
    // Forgets the pages; the page on show stays until the next text.
    void ClearHistory();
    bool Back();
    bool Forward();
    // The documentation page of a link target shown as a new page; true when a page was shown,
    // and for "~name" targets, which jump to the source instead.
    bool GenerateDocPage(const std::string& target) override;

    // Where documentation pages come from and where file links open; either may be null.
    void SetDocPageGenerator(DocPageGenerator* generator) { generator_ = generator; }
    void SetSources(MarkdownSourcesIf* sources) { sources_ = sources; }

    const MarkdownColours& Colours() const { return colours_; }

    // Puts the text on the clipboard; false when it is empty or the clipboard is not available.
    bool CopyToClipboard(const std::string& text);

    const MarkdownPage& Page() const { return page_; }

private:
    bool OpenInBrowser(const std::string& url) override;
    MarkdownSourcesIf* Sources() override { return sources_; }

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnCopy(wxCommandEvent& event);

    void Apply(const MouseOutcome& outcome);
    void PageChanged();
    void UpdateScrollBar();
    void UpdateCursor();

    void PaintBlock(wxDC& dc, const MarkdownBlock& block, int width);
    void PaintWord(wxDC& dc, const MarkdownWord& word, const MarkdownBlock& block);
    void PaintLinkUnderline(wxDC& dc, int link);
    void PaintButton(wxDC& dc, HistoryButton button, const char* text);

    WxMarkdownMeasurer measurer_;
    MarkdownPage page_{measurer_};
    MarkdownColours colours_ = DefaultMarkdownColours;
    DocPageGenerator* generator_ = nullptr;
    MarkdownSourcesIf* sources_ = nullptr;
    std::optional<ContextCopy> menuCopy_;
};

} // namespace qor
