// The editor operations that take more than one control call, written once over a small set of
// control primitives that each implementation supplies: lexer choice, file load and save,
// brace matching, find and replace, word highlight, and the markers that follow their lines.
#pragma once
#include "shell/editor/EditorControl.h"
#include "shell/editor/EditorControlFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class XpmImageText;

class EditorControlCore : public IEditorControl {
public:
    bool GetTextString(std::string& bytes) override;
    bool GetTextRange(std::string& bytes, int start, int end) override;
    std::string GetSelectedText() override;
    void SetText(std::string_view bytes) override;
    bool LoadFile(const std::string& path) override;
    bool SaveFile(const std::string& path) override;
    bool GetFileBytes(std::string& bytes) override;
    bool FileEncodingHoldsText() override;
    void SaveAsUtf8() override { format_.encoding = EditorEncoding::Utf8; }
    void SetSavePoint() override { DocSetSavePoint(); }

    bool SetLexerForFile(const std::string& path) override;
    const EditorLexerRow* GetLexerRow() const override { return lexerRow_; }
    std::string_view GetLanguageName() const override;

    int GetLineCount() override;
    int GetTextWidth() override;
    void SetLineNumberMarginWidth(bool show) override;
    void SetMarkerMarginWidth(bool show) override;
    void SetFoldMarginWidth(bool show) override;
    int GetCurrentFoldLevel() override;
    void ToggleFoldAt(int margin, int position) override;

    int GetCurrentLine() override;
    void GotoLine(int line1) override;
    void ShowLineCentered(int line) override;
    int LineEndPosition(int line) override { return DocLineEnd(line); }
    int ByteColumnFromPosition(int position) override;
    int PositionFromByteColumn(int line, int column) override;
    std::string GetLine(int line) override;
    int LineLength(int line) override;

    void MarkerAdd(int line1) override;
    void MarkerDelete(int line1) override;
    bool MarkerGet(int line1) override;
    bool GotoNextMarker(int line) override;
    bool GotoPreviousMarker(int line) override;
    void SetSingleMarker(int marker, int line) override;
    void AddMarker(int line, int key, int marker) override;
    int FindMarkerLine(int key, int marker) override;
    void DeleteMarker(int line, int marker) override;
    void MarkerDeleteAll(int marker) override;

    void SetSearchFlags(unsigned flags) override { searchFlags_ = flags; }
    bool FindForward(std::string_view text) override;
    bool FindBackward(std::string_view text) override;
    void ReplaceSelection(std::string_view replacement) override;
    int ReplaceAll(std::string_view search, std::string_view replacement, bool onlyInSelection) override;
    void HighlightWord(std::string_view text) override;
    void ClearWordHighlight() override;
    void MatchBraces() override;

protected:
    // The fixed look every editor gets when its control is created: fold, breakpoint, debugger
    // and located-line markers, and the two tag pixmaps.
    void DefineSystemMarkers();

    // Primitives, in control positions and control (UTF-8) text.
    virtual int DocLength() = 0;
    virtual std::string DocRange(int start, int end) = 0;
    virtual void DocSetText(std::string_view utf8) = 0;
    virtual int DocCharAt(int position) = 0; // the byte there, 0 outside the text
    virtual void DocSetSavePoint() = 0;
    virtual void DocEmptyUndoBuffer() = 0;
    virtual int DocLineEnd(int line) = 0;
    virtual int DocFoldLevel(int line) = 0;
    virtual void DocToggleFold(int line) = 0;

    virtual int ViewFirstVisibleLine() = 0;
    virtual int ViewLinesOnScreen() = 0;
    virtual void ViewSetFirstVisibleLine(int line) = 0;
    virtual void ViewGotoLine(int line) = 0;
    virtual void ViewSetMarginWidth(int margin, int pixels) = 0;
    virtual int ViewTextWidth(int style, std::string_view text) = 0;

    // Finds text within [start, end) or, with start > end, the last match within [end, start).
    virtual bool SearchFind(unsigned flags, int start, int end, std::string_view utf8, int& matchStart,
                            int& matchEnd) = 0;
    virtual void TargetSet(int start, int end) = 0;
    virtual void TargetFromSelection() = 0;
    // Searches the target; a match becomes the target and its start is returned, else -1.
    virtual int TargetSearch(unsigned flags, std::string_view utf8) = 0;
    virtual int TargetEnd() = 0;
    // Replaces the target; returns the length of the text put in.
    virtual int TargetReplace(std::string_view utf8, bool regularExpression) = 0;

    virtual void MarkerDefineSymbol(int marker, int symbol, std::uint32_t fore, std::uint32_t back) = 0;
    virtual void MarkerDefinePixmap(int marker, const XpmImageText& image) = 0;
    virtual int MarkerAddRaw(int line, int marker) = 0; // the marker's handle, or -1
    virtual void MarkerDeleteRaw(int line, int marker) = 0;
    virtual void MarkerDeleteAllRaw(int marker) = 0;
    virtual int MarkerNextRaw(int line, unsigned mask) = 0;
    virtual int MarkerPreviousRaw(int line, unsigned mask) = 0;
    virtual int MarkerLineFromHandle(int handle) = 0;

    virtual void IndicatorClear(int indicator, int start, int length) = 0;
    virtual void IndicatorFill(int indicator, int start, int length) = 0;

    virtual int BraceMatchRaw(int position) = 0;
    virtual void BraceHighlightRaw(int first, int second) = 0;
    virtual void BraceBadLightRaw(int position) = 0;

    virtual void SetProperty(const std::string& key, const std::string& value) = 0;

    unsigned SearchFlags() const { return searchFlags_; }

private:
    struct MarkerRecord {
        int marker;
        int key;
        int handle;
        int line;
    };

    // Replaces every match in [start, end); returns the count and moves `end` with the text.
    int ReplaceInRange(std::string_view search, std::string_view replacement, int start, int& end);

    std::vector<MarkerRecord> markers_; // newest last
    const EditorLexerRow* lexerRow_ = nullptr;
    EditorFileFormat format_; // of the file last loaded
    // The tools count a line's columns in the file's bytes: in a text read from a UTF-8 file
    // those are the control's own; text given as single bytes has one byte for each character.
    bool utf8Columns_ = false;
    bool lineNumbersShown_ = false;
    bool markerMarginShown_ = true;
    bool foldMarginShown_ = false;
    unsigned searchFlags_ = 0;
};

} // namespace qor
